/*
 * Follows files named on the command line from arguments to the page: arguments become canonical
 * paths, the list is put into a script and can be taken once, and the first file may be read early
 * in the background. The early bytes are handed out once, and only if the file is still the one
 * that was read.
 */
#include "launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "temp_dir.h"

namespace nivra {
namespace {

using testing::TempDir;
using namespace std::chrono_literals;

TEST(LaunchPaths, KeepsExistingFilesInCanonicalForm) {
  TempDir dir;
  const std::string file = dir.write("notes.md", "x");
  std::filesystem::create_directory(dir.file("folder"));
  std::filesystem::create_symlink(file, dir.file("link.md"));
  // The flag, the missing file and the folder are dropped. The other four all name the same file,
  // and repeats are kept.
  const auto paths = launch_paths_from_arguments(
      {"-flag", "notes.md", "missing.md", "folder", "link.md", "./folder/../notes.md", file}, dir.path());
  EXPECT_EQ(paths, (std::vector<std::string>{file, file, file, file}));
}

TEST(LaunchPaths, TheFirstIsReadAheadWhenThePageOpensIt) {
  // Only the first path decides: a leading photo.png gives false even with notes.md behind it. The
  // extension's case is ignored, and app.log.1 does not count as a log.
  struct Case {
    std::vector<std::string> paths;
    bool read;
  } cases[] = {
      {{}, false},
      {{"/d/notes.md"}, true},
      {{"/d/app.log"}, true},
      {{"/d/Server.LOG", "/d/notes.md"}, true},
      {{"/d/photo.png", "/d/notes.md"}, false},
      {{"/d/app.log.1"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(reads_ahead(c.paths), c.read) << (c.paths.empty() ? "" : c.paths.front());
}

TEST(LaunchScript, CarriesTheListAsJson) {
  EXPECT_EQ(launch_script({}), "window.__NIVRA_LAUNCH__ = [];");
  EXPECT_EQ(launch_script({"/a/\"q\".md"}), R"(window.__NIVRA_LAUNCH__ = ["/a/\"q\".md"];)");
}

TEST(LaunchFiles, AreTakenOnce) {
  LaunchFiles files({"/a.md"});
  EXPECT_EQ(files.take(), std::vector<std::string>{"/a.md"});
  EXPECT_TRUE(files.take().empty());
}

TEST(ReadAhead, ServesTheBytesOnceWhenTheFileIsUnchanged) {
  TempDir dir;
  const std::string file = dir.write("notes.md", "early bytes");
  auto slot = ReadAhead::start(file);
  auto read = slot->take(10s);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->bytes, "early bytes");
  EXPECT_EQ(read->stat.name, "notes.md");
  EXPECT_FALSE(slot->take(10ms).has_value());  // taken is final
}

TEST(ReadAhead, IsNotServedAfterTheFileChanged) {
  TempDir dir;
  const std::string file = dir.write("notes.md", "early bytes");
  auto slot = ReadAhead::start(file);
  // Without this wait the early read might run after the write below and rightly serve the new
  // text.
  slot->wait_until_ready_for_testing();
  // The new text is 24 bytes against 11, so the change shows even if both writes get the same time
  // stamp.
  dir.write("notes.md", "saved by another program");
  EXPECT_FALSE(slot->take(10s).has_value());
}

TEST(ReadAhead, FailuresAreNotServed) {
  TempDir dir;
  auto slot = ReadAhead::start(dir.file("missing.md"));
  EXPECT_FALSE(slot->take(10s).has_value());
}

}  // namespace
}  // namespace nivra
