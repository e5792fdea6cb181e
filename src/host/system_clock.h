#pragma once

// The host's clock.

#include <cstdint>
#include <optional>

namespace ordeline {

// The time now: seconds since 1970 (UTC) and the nanoseconds after them.
struct SystemTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};

// Nothing when the host's clock cannot be read.
std::optional<SystemTime> systemTimeNow();

}  // namespace ordeline
