/*
 * Covers the list of files the program has been given, which decides whether a path may be used.
 * Paths are remembered and checked by a resolved key, kept from oldest to newest and capped at
 * 500. Loading from a data folder merges the stored list with what was remembered earlier and
 * writes the result back; after that, each remember updates the file too.
 */
#include "known_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "temp_dir.h"

namespace nivra {
namespace {

using testing::read_whole;
using testing::TempDir;

TEST(KnownFiles, ChecksByKey) {
  TempDir dir;
  const std::string file = dir.write("notes.md", "x");
  std::filesystem::create_symlink(file, dir.file("link.md"));
  // The folder has to exist for sub/.. to resolve through the file system.
  std::filesystem::create_directory(dir.file("sub"));
  KnownFiles known;
  known.remember({dir.path() + "/./notes.md"});
  EXPECT_TRUE(known.check(file).ok());
  EXPECT_TRUE(known.check(dir.file("link.md")).ok());
  EXPECT_TRUE(known.check(dir.path() + "/sub/../notes.md").ok());
  auto refused = known.check(dir.file("other.md"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "NotAllowed|" + dir.file("other.md") + " wasn't opened in Nivra");
}

TEST(KnownFiles, KeepsTheNewest500) {
  KnownFiles known;
  // Numbers 0 to 500 make 501 entries, so the oldest, file-0, drops out. None of these paths
  // exists, and they are kept all the same.
  for (int i = 0; i < 501; ++i) known.remember({"/nowhere/file-" + std::to_string(i) + ".md"});
  auto keys = known.keys();
  ASSERT_EQ(keys.size(), 500u);
  EXPECT_EQ(keys.front(), "/nowhere/file-1.md");
  EXPECT_FALSE(known.check("/nowhere/file-0.md").ok());

  // Remembering a known path moves it to the newest end without adding an entry, so nothing is
  // pushed out.
  known.remember({"/nowhere/file-1.md"});
  keys = known.keys();
  EXPECT_EQ(keys.size(), 500u);
  EXPECT_EQ(keys.back(), "/nowhere/file-1.md");
  EXPECT_EQ(keys.front(), "/nowhere/file-2.md");
}

TEST(KnownFiles, LoadPutsTheFileFirstThenEarlierPathsAndRewritesIt) {
  TempDir dir;
  dir.write("known-files.json", R"( [ "/nowhere/a.md" , "/nowhere/b.md" ] )");
  KnownFiles known;
  known.remember({"/nowhere/launch.md", "/nowhere/a.md"});
  // The stored a, b come first and then launch, a. The repeated a keeps its later place, giving b,
  // launch, a.
  known.load(dir.path());
  EXPECT_EQ(known.keys(), (std::vector<std::string>{"/nowhere/b.md", "/nowhere/launch.md", "/nowhere/a.md"}));
  EXPECT_EQ(read_whole(dir.file("known-files.json")), R"(["/nowhere/b.md","/nowhere/launch.md","/nowhere/a.md"])");

  known.remember({"/nowhere/c.md"});
  EXPECT_EQ(read_whole(dir.file("known-files.json")),
            R"(["/nowhere/b.md","/nowhere/launch.md","/nowhere/a.md","/nowhere/c.md"])");
}

TEST(KnownFiles, IgnoresADamagedOrOversizedFile) {
  // Four characters of brackets and quotes plus 2097149 make 2097153, one byte over 2 MiB. The
  // text is valid JSON, so only its size can rule it out.
  const std::string big = "[\"" + std::string(2097152 - 3, 'x') + "\"]";  // 2097153 bytes
  ASSERT_EQ(big.size(), 2097153u);
  // One entry of the wrong type discards the whole list, not just that entry.
  for (const std::string& content :
       {std::string(R"({"a": 1})"), std::string(R"(["/a.md", 3])"), std::string("[\"/a.md\""), big, std::string("")}) {
    TempDir dir;
    dir.write("known-files.json", content);
    KnownFiles known;
    known.load(dir.path());
    EXPECT_TRUE(known.keys().empty()) << content.substr(0, 40);
  }
}

TEST(KnownFiles, CreatesTheDataFolder) {
  TempDir dir;
  KnownFiles known;
  known.remember({"/nowhere/a.md"});
  known.load(dir.file("deep/data"));
  EXPECT_EQ(read_whole(dir.file("deep/data/known-files.json")), R"(["/nowhere/a.md"])");
}

TEST(KnownFiles, ConcurrentRemembersLeaveTheNewestSnapshot) {
  TempDir dir;
  KnownFiles known;
  known.load(dir.path());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&known, t] {
      for (int i = 0; i < 50; ++i) known.remember({"/nowhere/" + std::to_string(t) + "-" + std::to_string(i) + ".md"});
    });
  }
  for (auto& thread : threads) thread.join();
  // The 200 paths stay below the cap. The file matches the final order only if no thread's older
  // snapshot is written after a newer one.
  EXPECT_EQ(read_whole(dir.file("known-files.json")), nlohmann::json(known.keys()).dump());
}

}  // namespace
}  // namespace nivra
