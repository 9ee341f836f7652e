/*
 * Runs atomic_save and its staged variant on real files in a temporary folder, then checks the
 * target's bytes, its mode bits and whether a temporary was left beside it. Cases about a folder
 * the saver cannot write are set up as root and run the save through run_as_nobody, so they skip
 * for other users. Failing writes come from a file size limit set inside a child process, whose
 * exit code carries the verdict back. SaveHoldForTesting and SaveStepWatchForTesting open up the
 * timing: one keeps a save waiting, the other looks at the temporary between stages.
 */
#include "atomic_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "temp_dir.h"

namespace nivra {
namespace {

using testing::read_whole;
using testing::TempDir;
namespace fs = std::filesystem;

// Matches names directly inside `folder` and does not descend, so callers pass the folder that
// holds the target itself.
bool folder_holds_temporaries(const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".nivra-") != std::string::npos) return true;
  }
  return false;
}

TEST(AtomicSave, ReplacesAnExistingFileAndKeepsItsMode) {
  TempDir dir;
  const std::string path = dir.write("notes.md", "old content");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(atomic_save(path, "new").ok());
  EXPECT_EQ(read_whole(path), "new");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries and keeps the permission, set-id
  // and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_FALSE(folder_holds_temporaries(dir.path()));
}

TEST(AtomicSave, CreatesANewFileWithoutLeavingATemporary) {
  TempDir dir;
  ASSERT_TRUE(atomic_save(dir.file("new.md"), "fresh").ok());
  EXPECT_EQ(read_whole(dir.file("new.md")), "fresh");
  EXPECT_FALSE(folder_holds_temporaries(dir.path()));
}

TEST(AtomicSave, EmptyBodyGivesAnEmptyFile) {
  TempDir dir;
  const std::string path = dir.write("notes.md", "something");
  ASSERT_TRUE(atomic_save(path, "").ok());
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(AtomicSave, WritesThroughALinkAndKeepsTheLink) {
  TempDir dir;
  const std::string target = dir.write("real.md", "old");
  fs::create_symlink(target, dir.file("link.md"));
  ASSERT_TRUE(atomic_save(dir.file("link.md"), "through the link").ok());
  // is_symlink looks at the link itself. A rename onto the link's own path would have put a
  // regular file there and left real.md with "old".
  EXPECT_TRUE(fs::is_symlink(dir.file("link.md")));
  EXPECT_EQ(read_whole(target), "through the link");
}

// Renaming over a file needs write permission on its folder, not on the file, so mode 0444 alone
// would not stop a replacement. The refusal has to come from inspecting the target first.
TEST(AtomicSave, RefusesReadOnlyFilesAndFolders) {
  TempDir dir;
  const std::string locked = dir.write("locked.md", "keep me");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  auto refused = atomic_save(locked, "overwrite");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "PermissionDenied|" + locked + ": the file is read-only");
  EXPECT_EQ(read_whole(locked), "keep me");

  auto folder = atomic_save(dir.path(), "x");
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().text(), "Other|" + dir.path() + ": not a regular file");
}

TEST(AtomicSave, MissingFolderIsNotFound) {
  TempDir dir;
  auto result = atomic_save(dir.file("gone/new.md"), "x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, ErrorKind::kNotFound);
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // the path and leaves the reason after it open.
  EXPECT_EQ(result.error().message.rfind(dir.file("gone/new.md") + ": ", 0), 0u);
}

TEST(AtomicSave, RemovesAStaleTemporaryFirst) {
  TempDir dir;
  const std::string path = dir.write("notes.md", "old");
  // Plants a file under the very name this process would use for its own temporary. Only the last
  // path component is passed, because dir.write takes names relative to the folder.
  dir.write(fs::path(temporary_path_for(path)).filename().string(), "left by a crash");
  ASSERT_TRUE(atomic_save(path, "new").ok());
  EXPECT_EQ(read_whole(path), "new");
  EXPECT_FALSE(folder_holds_temporaries(dir.path()));
}

TEST(AtomicSave, SavesOfOneTargetNeverShareTheTemporary) {
  TempDir dir;
  const std::string path = dir.write("notes.md", "start");
  std::vector<std::string> versions;
  // Each version is 200000 copies of one letter, 'a' to 'h', so a file mixed from two saves would
  // equal none of them.
  for (int i = 0; i < 8; ++i) versions.push_back(std::string(200000, static_cast<char>('a' + i)));
  std::vector<std::thread> savers;
  std::atomic<int> failures = 0;
  for (const auto& version : versions) {
    savers.emplace_back([&, version] {
      if (!atomic_save(path, version).ok()) ++failures;
    });
  }
  for (auto& saver : savers) saver.join();
  EXPECT_EQ(failures, 0);
  const std::string result = read_whole(path);
  // The threads finish in no fixed order, so whichever version came last is accepted as long as it
  // is whole.
  EXPECT_NE(std::find(versions.begin(), versions.end(), result), versions.end());
  EXPECT_FALSE(folder_holds_temporaries(dir.path()));
}

// A folder "nobody" cannot write holding a file "nobody" can: the temporary file is
// refused, so the save must fall back to writing in place.
std::string locked_folder_with_file(const TempDir& dir, const std::string& content) {
  fs::create_directory(dir.file("shut"));
  const std::string path = dir.write("shut/notes.md", content);
  // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and this function
  // returns the path.
  EXPECT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  EXPECT_EQ(::chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(::chmod(dir.file("shut").c_str(), 0755), 0);
  return path;
}

TEST(AtomicSave, FallsBackToWritingInPlaceWhenTheFolderIsNotWritable) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  const std::string path = locked_folder_with_file(dir, "old");
  const int code = testing::run_as_nobody(
      [](const std::string& target) { ::_exit(atomic_save(target, "new in place").ok() ? 0 : 1); }, path);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read_whole(path), "new in place");
  EXPECT_FALSE(folder_holds_temporaries(dir.file("shut")));
}

TEST(AtomicSave, FailedInPlaceWriteKeepsTheOldContent) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  // 4096 bytes fit well under the child's 65536-byte limit, so the old content can still be
  // written back after the new bytes fail.
  const std::string old_content(4096, 'o');
  const std::string path = locked_folder_with_file(dir, old_content);
  const int code = testing::run_as_nobody(
      [](const std::string& target) {
        // Writes past 64 KiB fail, as a full disk or quota would fail them.
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write beyond the limit returns an error instead of killing the
        // child. The 1 MiB body is sixteen times the limit.
        const struct rlimit limit = {65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(atomic_save(target, std::string(1 << 20, 'n')).ok() ? 0 : 1);
      },
      path);
  // The callback exits with 1 when the save reports failure, so 0 here would mean that a cut-off
  // write passed for a success.
  EXPECT_EQ(code, 1);
  EXPECT_EQ(read_whole(path), old_content);
}

TEST(AtomicSave, NamesTheStageThatFailed) {
  TempDir dir;
  const std::string locked = dir.write("locked.md", "keep");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  // Pairs each path with the first stage that must reject it. A missing folder passes inspection,
  // as a new file would, and shows up only when the temporary is created.
  struct Case {
    std::string path;
    SaveStage stage;
  } cases[] = {
      {locked, SaveStage::kInspect},
      {dir.path(), SaveStage::kInspect},
      {"bare-name.md", SaveStage::kInspect},
      {dir.file("gone/new.md"), SaveStage::kCreateTemporary},
      {dir.file("looping.md/x.md"), SaveStage::kResolve},
  };
  // The link points to itself, so resolving anything beneath it cannot end. The table above holds
  // only path strings, so creating it this late is fine.
  fs::create_symlink(dir.file("looping.md"), dir.file("looping.md"));
  for (const auto& c : cases) {
    const SaveReport report = atomic_save_staged(c.path, "x");
    ASSERT_FALSE(report.ok()) << c.path;
    EXPECT_EQ(save_stage_name(report.failure->stage), save_stage_name(c.stage)) << c.path;
    // Saving the same path again must give the same text, which holds because the failed first
    // attempt left the conditions unchanged.
    EXPECT_EQ(report.status().error().text(), atomic_save(c.path, "x").error().text()) << c.path;
  }
}

TEST(AtomicSave, AWriteThatRunsOutOfRoomFailsAtTheWriteStage) {
  TempDir dir;
  const std::string path = dir.file("new.md");
  const pid_t child = ::fork();
  // The child leaves through _exit, which skips destructors and exit handlers, so it neither
  // cleans up `dir` under the parent nor runs on into later tests.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // This lowers the hard limit too, which an unprivileged process cannot raise again, so it is
    // confined to the child.
    const struct rlimit limit = {65536, 65536};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const SaveReport report = atomic_save_staged(path, std::string(1 << 20, 'n'));
    ::_exit(!report.ok() && report.failure->stage == SaveStage::kWriteTemporary ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(folder_holds_temporaries(dir.path()));
}

TEST(AtomicSave, AFailedRestoreIsReportedWithTheWriteError) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  // Longer than the child may write, so putting it back fails as the new bytes did.
  const std::string path = locked_folder_with_file(dir, std::string(100000, 'o'));
  const int code = testing::run_as_nobody(
      [](const std::string& target) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const SaveReport saved = atomic_save_staged(target, std::string(1 << 20, 'n'));
        // The stage must be the in-place write, and the message must hold both errors: 1 MiB of
        // new bytes and then 100000 old ones each exceed 65536. Error 27 is EFBIG on Linux.
        const bool both = !saved.ok() && saved.failure->stage == SaveStage::kWriteInPlace &&
                          saved.failure->error.message.find(
                              "File too large (os error 27); the old content "
                              "could not be put back either: File too large "
                              "(os error 27)") != std::string::npos;
        ::_exit(both ? 0 : 1);
      },
      path);
  EXPECT_EQ(code, 0);
}

TEST(AtomicSave, ReadsTheTargetOnlyAfterWaitingForAnotherSave) {
  TempDir dir;
  const std::string path = dir.file("new.md");
  // Held in an optional so that reset() can release it at a chosen point. That must come before
  // join(), or the saver would still be waiting.
  std::optional<SaveHoldForTesting> hold(std::in_place, path);
  std::thread saver([&] { EXPECT_TRUE(atomic_save(path, "second").ok()); });
  while (hold->waiting() == 0) std::this_thread::yield();
  // Meanwhile the first save created the file, private to its owner.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  hold.reset();
  saver.join();
  EXPECT_EQ(read_whole(path), "second");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // A saver that had looked before waiting would have found no file and given it a new file's
  // mode, such as 0644 under umask 022.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(AtomicSave, PrivateFilesAreTheOwnersAlone) {
  TempDir dir;
  // A fixed umask keeps the result independent of the environment; under 022 an ordinary new file
  // would get 0644.
  const mode_t mask = ::umask(022);
  const std::string fresh = dir.file("fresh.json");
  const std::string widened = dir.write("widened.json", "old");
  ASSERT_EQ(::chmod(widened.c_str(), 0644), 0);
  for (const auto& path : {fresh, widened}) {
    ASSERT_TRUE(atomic_save(path, "[]", FileAccess::kPrivate).ok());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << path;
  }
  ::umask(mask);
}

TEST(AtomicSave, NewBytesAreTheOwnersAloneUntilTheFileHasItsAccess) {
  // An existing shared file keeps its mode whatever the umask, so 0644 survives 077. A new one
  // gets 0666 less the umask: 027 gives 0640. Private access gives 0600 in both situations.
  struct Case {
    const char* name;
    std::optional<mode_t> before;  // none: a new file
    mode_t umask;
    FileAccess access;
    mode_t after;
  } cases[] = {
      {"private.md", 0600, 022, FileAccess::kShared, 0600},
      {"shared.md", 0644, 077, FileAccess::kShared, 0644},
      {"group.md", 0660, 022, FileAccess::kShared, 0660},
      {"new.md", std::nullopt, 022, FileAccess::kShared, 0644},
      {"new-for-the-group.md", std::nullopt, 027, FileAccess::kShared, 0640},
      {"drafts.json", std::nullopt, 022, FileAccess::kPrivate, 0600},
      {"widened.json", 0644, 022, FileAccess::kPrivate, 0600},
  };
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string bytes(70000, 'n');
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    if (c.before) {
      dir.write(c.name, "old");
      ASSERT_EQ(::chmod(path.c_str(), *c.before), 0);
    }
    // The temporary's mode at each step after the new bytes went in, and how many it held.
    std::vector<std::pair<mode_t, off_t>> seen;
    const mode_t mask = ::umask(c.umask);
    {
      // The watch lives in its own block, so it covers this one save and is gone before the checks
      // below.
      SaveStepWatchForTesting watch([&](SaveStage done, const std::string& temporary) {
        if (done != SaveStage::kWriteTemporary && done != SaveStage::kSyncTemporary) return;
        struct stat info {};
        ASSERT_EQ(::stat(temporary.c_str(), &info), 0);
        seen.emplace_back(info.st_mode & 07777, info.st_size);
      });
      EXPECT_TRUE(atomic_save(path, bytes, c.access).ok()) << c.name;
    }
    ::umask(mask);
    // Two entries, one after writing and one after syncing, both with all 70000 bytes and still
    // 0600. Wider access such as 0660 may therefore appear only after the sync.
    EXPECT_EQ(seen, (std::vector<std::pair<mode_t, off_t>>{{0600, 70000}, {0600, 70000}})) << c.name;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.after) << c.name;
    EXPECT_EQ(read_whole(path), bytes) << c.name;
  }
  EXPECT_FALSE(folder_holds_temporaries(dir.path()));
}

TEST(AtomicSave, RemovesTemporariesOfProcessesThatNoLongerRun) {
  TempDir dir;
  const std::string path = dir.write("notes.md", "old");
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  // Until it is reaped, an exited child still holds its process id as a zombie, so the wait is
  // what makes `gone` a process that no longer exists.
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string orphan = ".notes.md.nivra-" + std::to_string(gone) + ".tmp";
  const std::string living = ".notes.md.nivra-1.tmp";  // init runs for as long as the system
  // Its process is gone as well, but it belongs to another target, and saving notes.md must clear
  // only leftovers of notes.md.
  const std::string other = ".other.md.nivra-" + std::to_string(gone) + ".tmp";
  for (const auto& name : {orphan, living, other}) dir.write(name, "left behind");
  ASSERT_TRUE(atomic_save(path, "new").ok());
  EXPECT_FALSE(fs::exists(dir.file(orphan)));
  EXPECT_TRUE(fs::exists(dir.file(living)));
  EXPECT_TRUE(fs::exists(dir.file(other)));
}

}  // namespace
}  // namespace nivra
