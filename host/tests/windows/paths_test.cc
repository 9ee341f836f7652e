// Windows path rules: text forms, final paths through the handle, keys, devices and
// network roots, the error mapping and the data folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "atomic_save.h"
#include "command_error.h"
#include "file_access.h"
#include "known_files.h"
#include "paths.h"
#include "platform/platform.h"
#include "platform/windows_paths.h"
#include "temp_dir.h"

namespace nivra {
namespace {

using testing::TempDir;

// The parent loses its trailing separator unless it is a root: C:\notes\a.md gives C:\notes, but
// C:\a.md gives C:\. A root is its own parent and has an empty name. \notes\a.md and C:a.md still
// depend on the current drive or folder, so they don't count as absolute.
TEST(WindowsPathText, SplitsAtEitherSeparatorAndKeepsRoots) {
  struct Case {
    const char* path;
    bool absolute;
    const char* parent;
    const char* name;
  } cases[] = {
      {R"(C:\notes\a.md)", true, R"(C:\notes)", "a.md"},
      {"C:/notes/a.md", true, "C:/notes", "a.md"},
      {R"(C:\a.md)", true, R"(C:\)", "a.md"},
      {R"(C:\)", true, R"(C:\)", ""},
      {R"(\\server\share\a.md)", true, R"(\\server\share\)", "a.md"},
      {R"(\\server\share\docs\a.md)", true, R"(\\server\share\docs)", "a.md"},
      {R"(\\?\C:\notes\a.md)", true, R"(\\?\C:\notes)", "a.md"},
      {R"(\\?\UNC\server\share\a.md)", true, R"(\\?\UNC\server\share\)", "a.md"},
      {R"(notes\a.md)", false, "notes", "a.md"},
      {R"(\notes\a.md)", false, R"(\notes)", "a.md"},
      {"C:a.md", false, "", "C:a.md"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(is_absolute_path(c.path), c.absolute);
    EXPECT_EQ(parent_of(c.path), c.parent);
    EXPECT_EQ(file_name_of(c.path), c.name);
  }
  EXPECT_EQ(join_path(R"(C:\notes)", "a.md"), R"(C:\notes\a.md)");
  EXPECT_EQ(join_path("C:/notes/", "a.md"), "C:/notes/a.md");
  // The dot in the folder notes.d must not be taken for an extension; a found one comes without
  // its dot and in its original case.
  EXPECT_EQ(extension_of(R"(C:\notes.d\readme)"), std::nullopt);
  EXPECT_EQ(extension_of(R"(C:\notes\a.MD)"), "MD");
}

// Reserved names count in any part of the path, in any case, and with an extension or a space
// after them, so Nul .md and aux\a.md are devices, while console.md and COM10.md only begin like
// one. \\?\C: without a closing backslash means the volume, not its root folder. A colon after the
// file name marks a stream, and the drive-relative C:notes.md gets the same verdict.
TEST(WindowsPathText, JudgesDevicesAndStreamsByTextAlone) {
  using platform::TextVerdict;
  struct Case {
    const char* path;
    TextVerdict verdict;
  } cases[] = {
      {R"(C:\notes\a.md)", TextVerdict::kPlain},
      {R"(\\?\C:\notes\a.md)", TextVerdict::kPlain},
      {R"(\\?\UNC\server\share\a.md)", TextVerdict::kPlain},
      {R"(\\server\share\a.md)", TextVerdict::kPlain},
      {R"(C:\notes\console.md)", TextVerdict::kPlain},
      {R"(C:\notes\nullish.md)", TextVerdict::kPlain},
      {R"(C:\notes\COM10.md)", TextVerdict::kPlain},
      {R"(\\.\PhysicalDrive0)", TextVerdict::kDevice},
      {"//./pipe/nivra", TextVerdict::kDevice},
      {R"(\\?\GLOBALROOT\Device\HarddiskVolume1\a.md)", TextVerdict::kDevice},
      {R"(\\?\C:)", TextVerdict::kDevice},
      {R"(\\?\Volume{12345678-0000-0000-0000-000000000000}\a.md)", TextVerdict::kDevice},
      {R"(C:\notes\CON)", TextVerdict::kDevice},
      {R"(C:\notes\nul.md)", TextVerdict::kDevice},
      {R"(C:\notes\Nul .md)", TextVerdict::kDevice},
      {R"(C:\notes\com1.png)", TextVerdict::kDevice},
      {R"(C:\notes\LPT9)", TextVerdict::kDevice},
      {"C:\\notes\\COM\xC2\xB9.md", TextVerdict::kDevice},
      {R"(C:\notes\aux\a.md)", TextVerdict::kDevice},
      {R"(C:\notes\a.md:secret)", TextVerdict::kStream},
      {R"(C:\notes\a.md::$DATA)", TextVerdict::kStream},
      {"C:notes.md", TextVerdict::kStream},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::judge_path_text(c.path), c.verdict);
  }
}

// Server and share come out lower-cased, so two spellings of one share compare equal. The share is
// empty when the path stops at the server.
TEST(WindowsPathText, NetworkRootsComeFromTheTextAlone) {
  using platform::NetworkRoot;
  struct Case {
    const char* path;
    std::optional<NetworkRoot> root;
  } cases[] = {
      {R"(C:\notes\a.md)", std::nullopt},
      {R"(\notes\a.md)", std::nullopt},
      {R"(\\Server\Share\docs\a.md)", NetworkRoot{"server", "share"}},
      {"//server/share/a.md", NetworkRoot{"server", "share"}},
      {R"(\\?\UNC\Server\Share\a.md)", NetworkRoot{"server", "share"}},
      {R"(\\server)", NetworkRoot{"server", ""}},
      {R"(\\s)", NetworkRoot{"s", ""}},
      {R"(\\?\C:\a.md)", std::nullopt},
      {R"(\\.\pipe\x)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::network_root(c.path), c.root);
  }
}

TEST(WindowsErrors, SystemCodesMapToKindsWithTheSystemsMessage) {
  struct Case {
    int code;
    ErrorKind kind;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, ErrorKind::kNotFound},   {ERROR_PATH_NOT_FOUND, ErrorKind::kNotFound},
      {ERROR_BAD_NETPATH, ErrorKind::kNotFound},      {ERROR_ACCESS_DENIED, ErrorKind::kPermissionDenied},
      {ERROR_FILE_EXISTS, ErrorKind::kAlreadyExists}, {ERROR_ALREADY_EXISTS, ErrorKind::kAlreadyExists},
      {ERROR_SHARING_VIOLATION, ErrorKind::kLocked},  {ERROR_LOCK_VIOLATION, ErrorKind::kLocked},
      {ERROR_DISK_FULL, ErrorKind::kOther},           {ERROR_INVALID_NAME, ErrorKind::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const CommandError error = system_error(R"(C:\a.md)", c.code);
    EXPECT_EQ(error.kind, c.kind);
    // Only the two ends are compared, since the text between them is the system's own wording.
    EXPECT_TRUE(error.message.starts_with(R"(C:\a.md: )")) << error.message;
    EXPECT_TRUE(error.message.ends_with(" (os error " + std::to_string(c.code) + ")")) << error.message;
    EXPECT_GT(error.message.size(), std::string(R"(C:\a.md:  (os error 00))").size()) << "no system message";
  }
}

TEST(WindowsFinalPath, EverySpellingOfAFileHasOneCanonicalFormAndKey) {
  TempDir dir;
  dir.write("Notes.md", "x");
  const std::string file = dir.file("Notes.md");
  const std::string folder_name = file_name_of(dir.path());
  std::string slashed = file;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::string upper = file;
  // Only ASCII letters change, so the bytes of a multi-byte UTF-8 character in the temp path stay
  // whole.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  // The fourth spelling steps out of the folder and back in by name; the last adds the long-path
  // prefix, which is why file itself must not carry it already. The upper-cased one relies on a
  // file system that ignores case.
  const std::string spellings[] = {
      file, slashed, upper, dir.path() + R"(\.\..\)" + folder_name + R"(\Notes.md)", R"(\\?\)" + file,
  };
  ASSERT_FALSE(file.starts_with(R"(\\?\)")) << file;
  for (const auto& spelling : spellings) {
    SCOPED_TRACE(spelling);
    // The canonical form takes the case stored on disk, whereas the key is lower-cased.
    EXPECT_EQ(canonical(spelling), file);
    EXPECT_EQ(path_key(spelling), platform::key_form(file));
  }
  std::string lower = file;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  EXPECT_EQ(path_key(file), lower);
  // Later.MD was never created, so its key is the folder's key plus the lower-cased name.
  EXPECT_EQ(path_key(dir.file("Later.MD")), platform::key_form(dir.path()) + R"(\later.md)");
}

TEST(WindowsFinalPath, KeysAreLowerCasedBeyondAscii) {
  // The UTF-8 pairs C3 84 and C3 9C (Ä and Ü) must become C3 A4 and C3 BC. The literal is split
  // before ber because b and e are hex digits and would be read as part of the escape.
  EXPECT_EQ(platform::key_form("C:\\\xC3\x84RGER\\\xC3\x9C"
                               "ber.md"),
            "c:\\\xC3\xA4rger\\\xC3\xBC"
            "ber.md");
}

// A volume name has no drive or share form to fall back on, so it keeps its prefix.
TEST(WindowsFinalPath, TheLongPathFormIsShownWithoutItsPrefix) {
  struct Case {
    const wchar_t* final_name;
    const wchar_t* shown;
  } cases[] = {
      {LR"(\\?\C:\notes\a.md)", LR"(C:\notes\a.md)"},
      {LR"(\\?\UNC\server\share\a.md)", LR"(\\server\share\a.md)"},
      {LR"(\\?\Volume{1}\a.md)", LR"(\\?\Volume{1}\a.md)"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::shown_form(c.final_name), c.shown);
}

TEST(WindowsFinalPath, PathsPast260CharactersAreReadWrittenAndResolved) {
  TempDir dir;
  // Each turn adds 41 characters, a separator and forty letters, until the folder has at least
  // 300; the 8 of \Long.md come on top.
  std::string folder = dir.path();
  while (folder.size() < 300) folder = join_path(folder, std::string(40, 'd'));
  ASSERT_EQ(create_private_folder(folder), 0);
  const std::string file = join_path(folder, "Long.md");
  ASSERT_TRUE(atomic_save(file, "deep").ok());
  ASSERT_GT(file.size(), 300U);
  int error = 0;
  EXPECT_EQ(canonical(file, &error), file) << "error " << error;
  const auto bytes = bounded_read(file, kDocumentReadLimit);
  ASSERT_TRUE(bytes.ok()) << bytes.error().text();
  EXPECT_EQ(bytes.value(), "deep");
  KnownFiles known;
  // The file is remembered as Long.md, so LONG.md passes only if the lookup ignores case at this
  // length too.
  known.remember({file});
  EXPECT_TRUE(known.check(join_path(folder, "LONG.md")).ok());
}

TEST(WindowsDataFolder, LivesUnderLocalAppData) {
  wchar_t saved[4096];
  // The variable belongs to the whole process, so its old value is put back at the end; the checks
  // between use EXPECT, which doesn't leave the test early. A length of 0 leads to the variable
  // being removed again.
  const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", saved, 4096);
  ::SetEnvironmentVariableW(L"LOCALAPPDATA", LR"(C:\Users\ada\AppData\Local)");
  EXPECT_EQ(platform::app_data_folder("app.nivra.Nivra"), R"(C:\Users\ada\AppData\Local\app.nivra.Nivra)");
  ::SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  EXPECT_EQ(platform::app_data_folder("app.nivra.Nivra"), std::nullopt);
  ::SetEnvironmentVariableW(L"LOCALAPPDATA", length > 0 ? saved : nullptr);
}

}  // namespace
}  // namespace nivra
