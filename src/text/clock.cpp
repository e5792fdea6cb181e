/*
 * Writes clock readings as fixed-width text, and makes a clock that gives the same reading at
 * every call.
 */
#include "text/clock.h"

#include <cstdio>


namespace ordeline {

namespace {

std::string twoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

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
  // The carries must run from seconds up, since one can set off the next: 23:59:59 with 50
  // hundredths reaches 60 seconds, then 60 minutes, then hour 24, and is written 00:00:00.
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
