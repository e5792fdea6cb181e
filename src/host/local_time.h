#pragma once

// The host's local time: its calendar, time zone and summer time, read
// under one lock of the run's own. The C library's local-time lock is
// process-wide: a child made while another thread held it would hang in
// the first time conversion it makes. Taking ours around making a child
// keeps every thread of the run out of it then.

#include <cstdint>
#include <mutex>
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

// Held while a child process is made; no thread reads local time meanwhile.
std::unique_lock<std::mutex> holdLocalTime();

}  // namespace ordeline
