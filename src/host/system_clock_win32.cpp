/*
 * Reads the precise system time and moves its start from FILETIME's 1601 to 1970.
 */
#include <windows.h>

#include "host/system_clock.h"
#include "host/windows_time_win32.h"

namespace ordeline {

std::optional<SystemTime> systemTimeNow() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  std::int64_t ticks = ticksOf(now) - unixEpochTicks;
  // A clock set before 1970 counts as one that cannot be read.
  if (ticks < 0) return std::nullopt;
  UnixTime since1970 = unixTimeOf(ticks);
  return SystemTime{since1970.seconds, since1970.nanoseconds};
}

}  // namespace ordeline
