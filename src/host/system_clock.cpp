/*
 * Joins the host's UTC time and its local calendar into the program's clock reading, and throws
 * Failure when either cannot be had.
 */
#include "host/system_clock.h"

#include "host/local_time.h"
#include "text/failure.h"

namespace ordeline {

ClockReading readSystemClock() {
  std::optional<SystemTime> now = systemTimeNow();
  if (!now) throw Failure("the system clock cannot be read");
  // Date, time and hundredths all come from the one reading above, so they cannot straddle a
  // change of second.
  std::optional<LocalMoment> local = localMoment(now->seconds);
  if (!local) throw Failure("the local time cannot be worked out");
  ClockReading reading;
  reading.date = std::chrono::year_month_day{std::chrono::year{local->year},
                                             std::chrono::month{static_cast<unsigned>(local->month)},
                                             std::chrono::day{static_cast<unsigned>(local->day)}};
  reading.hour = local->hour;
  reading.minute = local->minute;
  // A leap second is shown as the last ordinary one.
  reading.second = local->second > 59 ? 59 : local->second;
  // A hundredth is 10,000,000 nanoseconds: 345,678,901 gives 34.
  reading.hundredths = static_cast<int>(now->nanoseconds / 10'000'000);
  return reading;
}

// The clock reads the host anew at each call.
Clock systemClock() { return [] { return readSystemClock(); }; }

}  // namespace ordeline
