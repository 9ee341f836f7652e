/*
 * Runs posted tasks on detached threads that share one queue, which the pool fills and finally
 * marks as stopping.
 */
#include "worker_pool.h"

#include <thread>

namespace nivra {

WorkerPool::WorkerPool(size_t threads) : queue_(std::make_shared<Queue>()) {
  // Each thread holds its own reference to the queue, which therefore outlives the pool while a
  // task is still running.
  for (size_t i = 0; i < threads; ++i) std::thread([queue = queue_] { run(queue); }).detach();
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
    queue_->tasks.clear();
  }
  queue_->wake.notify_all();
}

bool WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(queue_->mutex);
    if (queue_->stopping) return false;
    queue_->tasks.push_back(std::move(task));
  }
  queue_->wake.notify_one();
  return true;
}

void WorkerPool::run(const std::shared_ptr<Queue>& queue) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(queue->mutex);
      queue->wake.wait(lock, [&] { return queue->stopping || !queue->tasks.empty(); });
      if (queue->stopping) return;
      task = std::move(queue->tasks.front());
      queue->tasks.pop_front();
    }
    // The lock is released by now, so a task may itself post.
    task();
  }
}

}  // namespace nivra
