/*
 * Reads two clocks at the start of the process: the wall clock gives a date, and the steady clock
 * measures durations, since it does not jump when the system time is set.
 */
#include "startup.h"

namespace nivra {

namespace {

double elapsed_ms(std::chrono::steady_clock::time_point since) {
  const auto elapsed = std::chrono::steady_clock::now() - since;
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

}  // namespace

ProcessStart ProcessStart::now() { return ProcessStart{std::chrono::system_clock::now(), std::chrono::steady_clock::now()}; }

std::optional<double> ProcessStart::wall_ms() const {
  const auto since_epoch = wall.time_since_epoch();
  if (since_epoch.count() < 0) return std::nullopt;
  return std::chrono::duration<double, std::milli>(since_epoch).count();
}

double ProcessStart::uptime_ms() const { return elapsed_ms(monotonic); }

void StepLog::record(std::string step) {
  // Taken before the lock, so waiting for another thread is not counted; entries from different
  // threads may therefore stand slightly out of time order.
  const double ms = elapsed_ms(start_);
  std::lock_guard lock(mutex_);
  entries_.emplace_back(std::move(step), ms);
}

std::vector<std::pair<std::string, double>> StepLog::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

}  // namespace nivra
