#include <windows.h>

#include <cstdint>

#include "host/local_time.h"
#include "host/windows_time_win32.h"

namespace ordeline {

std::optional<LocalMoment> localMoment(std::int64_t seconds) {
  // FILETIME starts in 1601; the host refuses what lies past its end.
  constexpr std::int64_t firstSecond = -unixEpochTicks / ticksPerSecond;
  constexpr std::int64_t lastSecond = (INT64_MAX - unixEpochTicks) / ticksPerSecond;
  if (seconds < firstSecond || seconds > lastSecond) return std::nullopt;
  FILETIME utcTime = fileTimeOf(seconds * ticksPerSecond + unixEpochTicks);
  SYSTEMTIME utc{};
  if (!::FileTimeToSystemTime(&utcTime, &utc)) return std::nullopt;
  // The zone's rules for that year: its summer time, and the offset it had
  // then, not the ones of today (FileTimeToLocalFileTime's).
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  if (::GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return std::nullopt;
  SYSTEMTIME local{};
  if (!::SystemTimeToTzSpecificLocalTimeEx(&zone, &utc, &local)) return std::nullopt;
  FILETIME localTime{};
  if (!::SystemTimeToFileTime(&local, &localTime)) return std::nullopt;
  auto offset = static_cast<std::int32_t>((ticksOf(localTime) - ticksOf(utcTime)) / ticksPerSecond);
  return LocalMoment{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, offset};
}

// No child is ever made on Windows: the lock only keeps the contract.
std::unique_lock<std::mutex> holdLocalTime() {
  static std::mutex lock;
  return std::unique_lock<std::mutex>(lock);
}

}  // namespace ordeline
