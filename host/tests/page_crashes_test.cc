/*
 * Replays lists of crash times against PageCrashes::record and checks its answer to each one. The
 * times are offsets from a fixed time point, so nothing waits.
 */
#include "page_crashes.h"

#include <gtest/gtest.h>

namespace nivra {
namespace {

TEST(PageCrashes, ASecondCrashWithinAMinuteLeavesTheLaunchFilesOut) {
  using std::chrono::seconds;
  const PageCrashes::Clock::time_point start{};
  struct Case {
    std::vector<int> crash_seconds;
    std::vector<bool> without_files;
  } cases[] = {
      {{0}, {false}},
      {{0, 59}, {false, true}},
      {{0, 60}, {false, true}},
      {{0, 61}, {false, false}},
      {{0, 90, 100}, {false, false, true}},
  };
  for (const auto& c : cases) {
    // Each case needs its own object because earlier crashes change the answer. In {0, 90, 100}
    // the last gives true: 90 is ten seconds before it.
    PageCrashes crashes;
    for (size_t i = 0; i < c.crash_seconds.size(); ++i) {
      EXPECT_EQ(crashes.record(start + seconds(c.crash_seconds[i])), c.without_files[i]) << i;
    }
  }
}

}  // namespace
}  // namespace nivra
