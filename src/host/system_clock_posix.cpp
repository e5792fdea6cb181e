/*
 * Reads the real-time clock, which counts from 1970 in UTC; a failed call gives nothing.
 */
#include <time.h>

#include "host/system_clock.h"

namespace ordeline {

std::optional<SystemTime> systemTimeNow() {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return std::nullopt;
  return SystemTime{static_cast<std::int64_t>(now.tv_sec), static_cast<std::int64_t>(now.tv_nsec)};
}

}  // namespace ordeline
