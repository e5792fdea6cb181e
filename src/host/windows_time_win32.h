#pragma once

// Windows' times (FILETIME: 100-nanosecond ticks since 1601, UTC) and the
// program's seconds since 1970, for the Windows host files only.

#include <windows.h>

#include <cstdint>
#include <optional>

namespace ordeline {

constexpr std::int64_t ticksPerSecond = 10'000'000;
// 1970-01-01 in ticks since 1601-01-01.
constexpr std::int64_t unixEpochTicks = 116'444'736'000'000'000;

inline std::int64_t ticksOf(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// Ticks since 1970 as whole seconds (rounded down) and the nanoseconds past them.
struct UnixTime {
  std::int64_t seconds;
  std::int64_t nanoseconds;
};
inline UnixTime unixTimeOf(std::int64_t ticksSince1970) {
  std::int64_t seconds = ticksSince1970 / ticksPerSecond;
  std::int64_t rest = ticksSince1970 % ticksPerSecond;
  if (rest < 0) {
    rest += ticksPerSecond;
    --seconds;
  }
  return UnixTime{seconds, rest * 100};
}

inline FILETIME fileTimeOf(std::int64_t ticks) {
  auto bits = static_cast<std::uint64_t>(ticks);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(bits & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(bits >> 32);
  return time;
}

// The host's time zone with the rules it had in a year: its summer time
// and its offset then, not today's (FileTimeToLocalFileTime's); in
// local_time_win32.cpp.
std::optional<TIME_ZONE_INFORMATION> zoneInYear(WORD year);

}  // namespace ordeline
