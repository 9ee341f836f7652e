// Windows file rules: sharing and lock violations, the read-only attribute, the replace
// step of the atomic save, and the host's own opens sharing the file with others.
#include <gtest/gtest.h>
#include <windows.h>

#include "atomic_save.h"
#include "file_access.h"
#include "paths.h"
#include "platform/platform.h"
#include "platform/windows_paths.h"
#include "temp_dir.h"

namespace nivra {
namespace {

using testing::read_whole;
using testing::TempDir;

std::wstring wide(const std::string& path) {
  std::wstring out;
  // EXPECT, because the ASSERT macros can't be used in a function that returns a value.
  EXPECT_EQ(platform::system_path(path, out), 0);
  return out;
}

// A handle another program holds, with the sharing it allows.
class Held {
 public:
  // A `share` of 0 refuses others any reading, writing or deleting until the destructor closes the
  // handle. The file has to exist already, since OPEN_EXISTING creates none.
  Held(const std::string& path, DWORD share)
      : handle_(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
  }
  ~Held() { ::CloseHandle(handle_); }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

DWORD attributes_of(const std::string& path) { return ::GetFileAttributesW(wide(path).c_str()); }

TEST(WindowsFiles, AFileHeldWithoutSharingIsLocked) {
  TempDir dir;
  const std::string file = dir.write("held.md", "old");
  Held held(file, 0);

  const auto read = bounded_read(file, kDocumentReadLimit);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().kind, ErrorKind::kLocked);
  EXPECT_TRUE(read.error().message.starts_with(file + ": ")) << read.error().message;
  // 32 is the Windows code for a sharing violation, so the system's own error has to reach the
  // message, behind the path.
  EXPECT_TRUE(read.error().message.ends_with("(os error 32)")) << read.error().message;
  EXPECT_TRUE(stat_file(file).ok()) << "looking at a held file needs no share";

  const SaveReport saved = atomic_save_staged(file, "new");
  ASSERT_FALSE(saved.ok());
  // The save gives up where it opens the target itself, and the kind must still say that the file
  // is locked, not that a permission is missing.
  EXPECT_EQ(saved.failure->stage, SaveStage::kOpenInPlace);
  EXPECT_EQ(saved.failure->error.kind, ErrorKind::kLocked) << saved.failure->error.text();
  const auto entries = platform::folder_entries(dir.path());
  // The whole list is compared, "." and ".." included, so a temporary file left by the failed save
  // would show.
  EXPECT_EQ(entries, (std::vector<std::string>{".", "..", "held.md"}));
}

TEST(WindowsFiles, AReadOnlyTargetIsRefusedAndLeftAlone) {
  TempDir dir;
  const std::string file = dir.write("frozen.md", "old");
  ASSERT_TRUE(::SetFileAttributesW(wide(file).c_str(), FILE_ATTRIBUTE_READONLY));

  const SaveReport saved = atomic_save_staged(file, "new");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.failure->error.text(), "PermissionDenied|" + file + ": the file is read-only");
  EXPECT_EQ(read_whole(file), "old");
  EXPECT_NE(attributes_of(file) & FILE_ATTRIBUTE_READONLY, 0U);
  // The three entries are ".", ".." and the file.
  EXPECT_EQ(platform::folder_entries(dir.path()).size(), 3U) << "no temporary file was made";
}

TEST(WindowsFiles, TheReplaceKeepsTheTargetsAttributes) {
  TempDir dir;
  const std::string file = dir.write("kept.md", "old");
  ASSERT_TRUE(::SetFileAttributesW(wide(file).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_NE(attributes_of(file) & FILE_ATTRIBUTE_HIDDEN, 0U) << "this file system keeps no attributes";

  ASSERT_TRUE(atomic_save(file, "new").ok());
  EXPECT_EQ(read_whole(file), "new");
  // A replacement written as a new file would bring its own attributes, so the old ones have to be
  // carried over. The hidden one is the telling check, as Windows gives new files the archive
  // attribute by itself.
  EXPECT_NE(attributes_of(file) & FILE_ATTRIBUTE_HIDDEN, 0U);
  EXPECT_NE(attributes_of(file) & FILE_ATTRIBUTE_ARCHIVE, 0U);
  EXPECT_EQ(platform::folder_entries(dir.path()).size(), 3U);
}

TEST(WindowsFiles, SavesReplaceAndCreateThroughATemporaryFile) {
  TempDir dir;
  const std::string file = dir.write("notes.md", "old");
  ASSERT_TRUE(atomic_save(file, "replaced").ok());
  EXPECT_EQ(read_whole(file), "replaced");
  const std::string fresh = dir.file("fresh.md");
  ASSERT_TRUE(atomic_save(fresh, "").ok());
  EXPECT_EQ(read_whole(fresh), "");
  // ".", "..", notes.md and fresh.md make four, so neither save left a temporary file.
  EXPECT_EQ(platform::folder_entries(dir.path()).size(), 4U);

  const auto folder = atomic_save(dir.path(), "x");
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().text(), "Other|" + dir.path() + ": not a regular file");
  // The parent folder doesn't exist, and the save has to report that instead of creating it.
  const auto missing = atomic_save(join_path(dir.file("gone"), "new.md"), "x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::kNotFound) << missing.error().text();
}

TEST(WindowsFiles, TheHostsOwnReadLetsOthersWriteAndDelete) {
  TempDir dir;
  const std::string file = dir.write("shared.md", "text");
  platform::File open;
  ASSERT_EQ(platform::File::open(file, platform::File::Mode::kRead, platform::Privacy::kShared, open), 0);
  // This succeeds only if the host's open handle shares writing and deleting. FILE_SHARE_READ is
  // needed in return, because the host already has the file open for reading.
  const HANDLE other = ::CreateFileW(wide(file).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(other, INVALID_HANDLE_VALUE) << ::GetLastError();
  ::CloseHandle(other);
  // The host's handle is still open here, so the deletion too depends on the sharing it was opened
  // with.
  EXPECT_TRUE(::DeleteFileW(wide(file).c_str()));
}

TEST(WindowsFiles, OneFileUnderTwoNamesIsTheSameFile) {
  TempDir dir;
  const std::string file = dir.write("same.md", "x");
  const std::string other = dir.write("other.md", "x");
  ASSERT_TRUE(::CreateHardLinkW(wide(dir.file("hard.md")).c_str(), wide(file).c_str(), nullptr));
  // Only the case of the name differs, which Windows file systems ignore by default. The hard link
  // below has another name altogether, so comparing names wouldn't be enough, and other.md shows
  // that equal contents don't make two files one.
  EXPECT_TRUE(same_file(file, dir.file("SAME.MD")));
  EXPECT_TRUE(same_file(file, dir.file("hard.md")));
  EXPECT_FALSE(same_file(file, other));
}

TEST(WindowsFiles, DevicesAndStreamsAreNeverOpened) {
  TempDir dir;
  const std::string file = dir.write("notes.md", "x");
  // A reserved device name counts with an extension too, so nul.md is blocked like CON. The last
  // row names a stream inside a file that exists, and is refused with another kind of error.
  struct Case {
    std::string path;
    ErrorKind kind;
  } cases[] = {
      {dir.file("nul.md"), ErrorKind::kBlocked},      {dir.file("CON"), ErrorKind::kBlocked},
      {R"(\\.\PhysicalDrive0)", ErrorKind::kBlocked}, {R"(\\?\GLOBALROOT\Device\Null)", ErrorKind::kBlocked},
      {file + ":secret", ErrorKind::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto read = bounded_read(c.path, kDocumentReadLimit);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, c.kind) << read.error().text();
    EXPECT_FALSE(atomic_save(c.path, "x").ok());
  }
  // Still ".", ".." and notes.md: no refused save made an entry such as nul.md or CON.
  EXPECT_EQ(platform::folder_entries(dir.path()).size(), 3U);
}

TEST(WindowsFiles, OrphanedTemporariesOfEndedProcessesAreRemoved) {
  TempDir dir;
  const std::string file = dir.write("notes.md", "old");
  // The number in a temporary file's name is the id of the process that made it. 999999 is taken
  // to belong to no running process, so the next save of notes.md has to clear the file away.
  const std::string orphan = dir.write(".notes.md.nivra-999999.tmp", "left");
  const std::string ours = temporary_path_for(file);
  ASSERT_TRUE(ours.ends_with(".nivra-" + std::to_string(::GetCurrentProcessId()) + ".tmp"));
  ASSERT_TRUE(atomic_save(file, "new").ok());
  EXPECT_FALSE(platform::entry_exists(orphan));
  // The save's own temporary file must be gone as well, since it took the target's place.
  EXPECT_FALSE(platform::entry_exists(ours));
}

}  // namespace
}  // namespace nivra
