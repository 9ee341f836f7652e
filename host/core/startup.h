// When the process started and how long each start-up step took.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nivra {

// Captured once, as the first action of main.
struct ProcessStart {
  std::chrono::system_clock::time_point wall;
  std::chrono::steady_clock::time_point monotonic;

  static ProcessStart now();
  // Milliseconds since the Unix epoch, with fractions; none for a start before 1970.
  std::optional<double> wall_ms() const;
  double uptime_ms() const;
};

// Append-only (step, ms since the monotonic start). Thread-safe.
class StepLog {
 public:
  explicit StepLog(std::chrono::steady_clock::time_point start) : start_(start) {}
  void record(std::string step);
  std::vector<std::pair<std::string, double>> entries() const;

 private:
  std::chrono::steady_clock::time_point start_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, double>> entries_;
};

}  // namespace nivra
