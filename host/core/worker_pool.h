// A few threads for blocking work (dialogs, waiting reads). Tasks run in the order posted.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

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

 private:
  struct Queue {
    std::mutex mutex;  // guards tasks and stopping
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
  };
  static void run(const std::shared_ptr<Queue>& queue);

  std::shared_ptr<Queue> queue_;
};

}  // namespace nivra
