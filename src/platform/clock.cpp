/*
 * Reads the real-time clock as a local date and time, and formats such a reading as text. A Clock
 * is a callable that returns a reading, so a caller can be given the live clock or a fixed one
 * alike.
 */
#include "platform/clock.h"

#include <time.h>

#include <cstdio>

#include "platform/failure.h"
#include "platform/local_time.h"

namespace ordeline {

namespace {

std::string twoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

ClockReading readSystemClock() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) throw Failure("the system clock cannot be read");
  tm local{};
  if (!readLocalTime(now.tv_sec, local)) throw Failure("the local time cannot be worked out");
  ClockReading reading;
  // tm counts years from 1900 and months from 0; chrono takes the calendar numbers.
  reading.date = std::chrono::year_month_day{
      std::chrono::year{local.tm_year + 1900},
      std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
      std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
  reading.hour = local.tm_hour;
  reading.minute = local.tm_min;
  // A leap second is shown as the last ordinary one.
  reading.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  // Cut off, not rounded: 999,999,999 ns gives 99, so the value stays within 0 to 99.
  reading.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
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

// Rounds to the nearest second and carries upward, seconds first: 23:59:59 with 50 hundredths
// passes through 24:00:00 and comes out as "00:00:00".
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
