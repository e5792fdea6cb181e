#pragma once

// The host's clock.

#include <cstdint>
#include <optional>

#include "text/clock.h"

namespace ordeline {

// The time now: seconds since 1970 (UTC) and the nanoseconds after them.
struct SystemTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};

// Nothing when the host's clock cannot be read.
std::optional<SystemTime> systemTimeNow();

// The local time now; Failure when the clock or the local time cannot be had.
ClockReading readSystemClock();
Clock systemClock();

}  // namespace ordeline
