#pragma once

// The host's local time: its calendar, time zone and summer time.

#include <cstdint>
#include <optional>

namespace ordeline {

struct LocalMoment {
  int year = 0;    // in full
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;  // 60 for a leap second
  std::int32_t offsetSeconds = 0;  // east of UTC, summer time included
};

// The local moment of a time in seconds since 1970 (UTC); nothing when the
// host cannot work it out.
std::optional<LocalMoment> localMoment(std::int64_t seconds);

}  // namespace ordeline
