/*
 * Runs the watcher against real files and a real GLib main loop. The fixture collects each payload
 * the watcher delivers, while the tests write, rename and delete files and then turn the loop
 * until the expected number of reports has arrived. Nothing is delivered unless the loop runs, so
 * each wait goes through run_until.
 */
#include "file_watcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace nivra {
namespace {

using testing::TempDir;

// Runs the main loop until `done` holds, for at most `limit_ms`.
template <typename Done>
bool run_until(Done done, int64_t limit_ms = 10000) {
  // The GLib clock counts microseconds, hence the factor of 1000.
  const int64_t end = g_get_monotonic_time() + limit_ms * 1000;
  while (!done() && g_get_monotonic_time() < end) {
    // The iteration does not block, so that done and the deadline keep being checked; the 2 ms
    // sleep stops an idle loop from spinning.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return done();
}

// Lets the watcher see and settle everything already written.
void settle() {
  run_until([] { return false; }, 600);
}

void append(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

class Watcher : public ::testing::Test {
 protected:
  std::vector<nlohmann::json> reports_;
  // The callback writes to reports_, which is declared first so that it is built before the
  // watcher and outlives it.
  FileWatcher watcher_{[this](const nlohmann::json& payload) { reports_.push_back(payload); }};
  TempDir dir_;

  std::vector<std::string> changes() const {
    std::vector<std::string> names;
    for (const auto& report : reports_) names.push_back(report["change"].get<std::string>());
    return names;
  }
};

TEST_F(Watcher, AFileWrittenInPiecesIsReportedOnce) {
  const std::string path = dir_.write("log.md", "first\n");
  watcher_.watch(path);
  for (int piece = 0; piece < 5; ++piece) {
    append(path, "line " + std::to_string(piece) + "\n");
    // Pauses of about 20 ms are shorter than the time a burst needs to settle, so the five appends
    // should end in one report.
    run_until([] { return false; }, 20);
  }
  ASSERT_TRUE(run_until([&] { return !reports_.empty(); }));
  settle();
  ASSERT_EQ(changes(), std::vector<std::string>{"changed"});
  EXPECT_EQ(reports_[0], file_change_payload(path, FileChange::kChanged));
}

TEST_F(Watcher, RenameOverIsAChangeAndDeleteThenRecreateIsAFileThatAppeared) {
  const std::string path = dir_.write("notes.md", "one\n");
  watcher_.watch(path);

  dir_.write("notes.md.tmp", "two\n");
  std::rename(dir_.file("notes.md.tmp").c_str(), path.c_str());
  // Each report is awaited before the next step, since steps that follow closely would merge. The
  // remove and rewrite below rely on just that.
  ASSERT_TRUE(run_until([&] { return reports_.size() == 1; }));
  EXPECT_EQ(changes().back(), "changed");

  std::filesystem::remove(path);
  dir_.write("notes.md", "three\n");
  ASSERT_TRUE(run_until([&] { return reports_.size() == 2; }));
  EXPECT_EQ(changes().back(), "appeared");

  std::filesystem::remove(path);
  ASSERT_TRUE(run_until([&] { return reports_.size() == 3; }));
  EXPECT_EQ(changes().back(), "deleted");

  dir_.write("notes.md", "four\n");
  ASSERT_TRUE(run_until([&] { return reports_.size() == 4; }));
  EXPECT_EQ(changes().back(), "appeared");
  settle();
  EXPECT_EQ(reports_.size(), 4u);
}

TEST_F(Watcher, TheMonitorGoesWithTheLastDocument) {
  const std::string path = dir_.write("notes.md", "one\n");
  watcher_.watch(path);
  // Watching the same path twice shares one monitor, and it takes two releases to remove it.
  watcher_.watch(path);
  EXPECT_EQ(watcher_.monitor_count(), 1u);
  watcher_.unwatch(path);
  EXPECT_EQ(watcher_.monitor_count(), 1u);
  watcher_.unwatch(path);
  EXPECT_EQ(watcher_.monitor_count(), 0u);
  dir_.write("notes.md", "two\n");
  settle();
  EXPECT_TRUE(reports_.empty());
}

TEST_F(Watcher, AChangeStillSettlingIsDroppedWhenItsWatchIsReleased) {
  const std::string path = dir_.write("notes.md", "one\n");
  watcher_.watch(path);
  dir_.write("notes.md", "two\n");
  // Long enough for the write to be noticed, too short for it to be reported.
  run_until([] { return false; }, 50);
  watcher_.unwatch_all();
  settle();
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace nivra
