// A few threads for blocking work (dialogs, file reads and saves). Tasks start in the
// order posted; tasks posted under one key also run one at a time, each after the last.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace nivra {

class WorkerPool {
 public:
  explicit WorkerPool(size_t threads);
  // Queued tasks are dropped. Running ones are not waited for: a worker may be blocked on
  // a dialog that the ended main loop will never answer, so the threads are let go and
  // end with the process.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False once the pool is shutting down.
  bool post(std::function<void()> task);
  // Runs `task` once every task posted before it under the same key has finished, while
  // tasks of other keys go on in parallel. False once the pool is shutting down.
  bool post_in_line(const std::string& key, std::function<void()> task);

 private:
  struct Queue {
    std::mutex mutex;  // guards tasks, lines and stopping
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    // Per key, the task running now first and those waiting behind it; a key is present
    // exactly while one of its tasks runs or waits.
    std::map<std::string, std::deque<std::function<void()>>> lines;
    bool stopping = false;
  };
  static void run(const std::shared_ptr<Queue>& queue);
  static void run_line(Queue& queue, const std::string& key);

  std::shared_ptr<Queue> queue_;
};

}  // namespace nivra
