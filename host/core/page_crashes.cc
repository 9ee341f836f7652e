/*
 * Measures each crash against the last one only, exactly one minute included.
 */
#include "page_crashes.h"

namespace nivra {

bool PageCrashes::record(Clock::time_point now) {
  const bool again = last_ && now - *last_ <= kWindow;
  last_ = now;
  return again;
}

}  // namespace nivra
