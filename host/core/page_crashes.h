// Crashes of the web process that shows the page. The page starts again after a crash,
// but a document that crashes it at every load would loop for ever: a second crash
// within a minute of the one before says the next start must leave the launch files out.
// Main thread only.
#pragma once

#include <chrono>
#include <optional>

namespace nivra {

class PageCrashes {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kWindow = std::chrono::minutes(1);

  // Records a crash at `now`; true when the page must start without the launch files.
  bool record(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_;
};

}  // namespace nivra
