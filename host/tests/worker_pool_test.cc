#include "worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <numeric>
#include <string>
#include <vector>

namespace nivra {
namespace {

// Only a bound for a pool that never runs a task; no test waits this long when it passes.
constexpr auto kHung = std::chrono::seconds(60);

TEST(WorkerPool, ALaterTaskOfALineWaitsForTheEarlierOne) {
  WorkerPool pool(2);
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::mutex mutex;  // guards seen
  std::vector<std::string> seen;
  const auto see = [&](const std::string& what) {
    std::lock_guard lock(mutex);
    seen.push_back(what);
  };
  std::promise<void> other_ran, second_ran;

  ASSERT_TRUE(pool.post_in_line("notes.md", [&, opened] {
    opened.wait();
    see("first");
  }));
  ASSERT_TRUE(pool.post_in_line("notes.md", [&] {
    see("second");
    second_ran.set_value();
  }));
  // Posted last, yet the free worker runs it while the line waits for its first task.
  ASSERT_TRUE(pool.post_in_line("other.md", [&] { other_ran.set_value(); }));
  ASSERT_EQ(other_ran.get_future().wait_for(kHung), std::future_status::ready);
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, std::vector<std::string>{});
  }
  gate.set_value();
  ASSERT_EQ(second_ran.get_future().wait_for(kHung), std::future_status::ready);
  std::lock_guard lock(mutex);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST(WorkerPool, LinesOfOtherKeysAndPlainTasksGoOnMeanwhile) {
  WorkerPool pool(2);
  std::promise<void> line_ran, plain_ran;
  std::promise<bool> waited;
  auto line = line_ran.get_future().share();
  auto plain = plain_ran.get_future().share();
  // The first task holds its line until a task of another line and a plain one have run.
  ASSERT_TRUE(pool.post_in_line("a", [&, line, plain] {
    waited.set_value(line.wait_for(kHung) == std::future_status::ready &&
                     plain.wait_for(kHung) == std::future_status::ready);
  }));
  ASSERT_TRUE(pool.post_in_line("b", [&] { line_ran.set_value(); }));
  ASSERT_TRUE(pool.post([&] { plain_ran.set_value(); }));
  EXPECT_TRUE(waited.get_future().get());
}

TEST(WorkerPool, TasksOfOneLineNeverOverlapAndKeepTheirOrder) {
  constexpr int kTasks = 300;
  const std::vector<std::string> keys = {"a.md", "b.md", "c.md"};
  WorkerPool pool(4);
  struct Line {
    std::atomic<bool> busy = false;
    std::atomic<int> overlaps = 0;
    std::vector<int> order;  // written by one task at a time, if the line holds
  };
  std::vector<Line> lines(keys.size());
  std::atomic<int> left = static_cast<int>(keys.size()) * kTasks;
  std::promise<void> all_done;
  for (int i = 0; i < kTasks; ++i) {
    for (size_t k = 0; k < keys.size(); ++k) {
      ASSERT_TRUE(pool.post_in_line(keys[k], [&, i, k] {
        Line& line = lines[k];
        if (line.busy.exchange(true)) ++line.overlaps;
        line.order.push_back(i);
        line.busy = false;
        if (--left == 0) all_done.set_value();
      }));
    }
  }
  ASSERT_EQ(all_done.get_future().wait_for(kHung), std::future_status::ready);
  std::vector<int> expected(kTasks);
  std::iota(expected.begin(), expected.end(), 0);
  for (size_t k = 0; k < keys.size(); ++k) {
    EXPECT_EQ(lines[k].overlaps, 0) << keys[k];
    EXPECT_EQ(lines[k].order, expected) << keys[k];
  }
}

}  // namespace
}  // namespace nivra
