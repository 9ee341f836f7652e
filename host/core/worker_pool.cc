/*
 * Runs tasks on detached threads that share one queue with the pool. Plain tasks go straight to
 * that queue; a keyed line puts a single runner there, which works through the line's tasks in
 * turn and so occupies one worker until the line is empty.
 */
#include "worker_pool.h"

#include <thread>

namespace nivra {

WorkerPool::WorkerPool(size_t threads) : queue_(std::make_shared<Queue>()) {
  // Each thread holds its own reference to the queue, which therefore outlives the pool for as
  // long as a worker still uses it.
  for (size_t i = 0; i < threads; ++i) std::thread([queue = queue_] { run(queue); }).detach();
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
    queue_->tasks.clear();
    queue_->lines.clear();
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

bool WorkerPool::post_in_line(const std::string& key, std::function<void()> task) {
  {
    std::lock_guard lock(queue_->mutex);
    if (queue_->stopping) return false;
    auto [line, fresh] = queue_->lines.try_emplace(key);
    line->second.push_back(std::move(task));
    // A line already running picks the task up when its earlier ones are done.
    if (!fresh) return true;
    // The worker that takes this holds the queue alive, so a plain pointer is enough.
    queue_->tasks.push_back([queue = queue_.get(), key] { run_line(*queue, key); });
  }
  queue_->wake.notify_one();
  return true;
}

void WorkerPool::run_line(Queue& queue, const std::string& key) {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(queue.mutex);
      const auto line = queue.lines.find(key);
      if (queue.stopping || line == queue.lines.end()) return;
      // The emptied slot stays at the front while the task runs. It keeps the key present, so
      // post_in_line adds to this line instead of starting a second runner beside it.
      task = std::move(line->second.front());
    }
    task();
    std::lock_guard lock(queue.mutex);
    // Looked up again because the destructor may have cleared the lines while the task ran
    // unlocked.
    const auto line = queue.lines.find(key);
    if (line == queue.lines.end()) return;
    line->second.pop_front();
    if (line->second.empty()) {
      queue.lines.erase(line);
      return;
    }
  }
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
    task();
  }
}

}  // namespace nivra
