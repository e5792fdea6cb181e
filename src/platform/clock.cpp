#include "platform/clock.h"

#include <cstdio>

#include "host/local_time.h"
#include "host/system_clock.h"
#include "platform/failure.h"

namespace ordeline {

namespace {

std::string twoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

ClockReading readSystemClock() {
  std::optional<SystemTime> now = systemTimeNow();
  if (!now) throw Failure("the system clock cannot be read");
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
  reading.hundredths = static_cast<int>(now->nanoseconds / 10'000'000);
  return reading;
}

Clock systemClock() { return [] { return readSystemClock(); }; }

Clock fixedClock(ClockReading reading) {
  return [reading] { return reading; };
}

std::string dateText(const ClockReading& now) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(now.date.month()),
                static_cast<unsigned>(now.date.day()), static_cast<int>(now.date.year()));
  return text;
}

std::string timeText(const ClockReading& now) {
  int hour = now.hour;
  int minute = now.minute;
  int second = now.second;
  if (now.hundredths >= 50) ++second;
  if (second >= 60) {
    second -= 60;
    ++minute;
  }
  if (minute >= 60) {
    minute -= 60;
    ++hour;
  }
  if (hour >= 24) hour -= 24;
  return twoDigits(hour) + ":" + twoDigits(minute) + ":" + twoDigits(second);
}

}  // namespace ordeline
