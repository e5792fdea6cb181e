#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>

#include "host/local_time.h"
#include "host/windows_time_win32.h"

namespace ordeline {

// Asked of the host once a year of the run: the registry read costs more
// than the conversion itself, and the zone does not change in a run. (The
// *TzSpecificLocalTimeEx calls would ask it every time; Wine lacks them.)
std::optional<TIME_ZONE_INFORMATION> zoneInYear(WORD year) {
  struct Years {
    std::mutex lock;
    std::map<WORD, std::optional<TIME_ZONE_INFORMATION>> rules;
  };
  static Years known;
  std::lock_guard<std::mutex> held(known.lock);
  auto found = known.rules.find(year);
  if (found != known.rules.end()) return found->second;
  std::optional<TIME_ZONE_INFORMATION>& rules = known.rules[year];
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  TIME_ZONE_INFORMATION inYear{};
  if (::GetDynamicTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID &&
      ::GetTimeZoneInformationForYear(year, &zone, &inYear)) {
    rules = inYear;
  }
  return rules;
}

std::optional<LocalMoment> localMoment(std::int64_t seconds) {
  // FILETIME starts in 1601; the host refuses what lies past its end.
  constexpr std::int64_t firstSecond = -unixEpochTicks / ticksPerSecond;
  constexpr std::int64_t lastSecond = (INT64_MAX - unixEpochTicks) / ticksPerSecond;
  if (seconds < firstSecond || seconds > lastSecond) return std::nullopt;
  FILETIME utcTime = fileTimeOf(seconds * ticksPerSecond + unixEpochTicks);
  SYSTEMTIME utc{};
  if (!::FileTimeToSystemTime(&utcTime, &utc)) return std::nullopt;
  std::optional<TIME_ZONE_INFORMATION> zone = zoneInYear(utc.wYear);
  SYSTEMTIME local{};
  if (!zone || !::SystemTimeToTzSpecificLocalTime(&*zone, &utc, &local)) return std::nullopt;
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
