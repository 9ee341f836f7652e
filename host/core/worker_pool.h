// A few threads for blocking work (dialogs, waiting reads). Tasks run in the order posted.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nivra {

class WorkerPool {
 public:
  explicit WorkerPool(size_t threads);
  // Finishes the tasks already running; queued ones are dropped.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False once the pool is shutting down.
  bool post(std::function<void()> task);

 private:
  void run();

  std::mutex mutex_;  // guards the queue and stopping_
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace nivra
