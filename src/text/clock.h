#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace ordeline {

// One reading of the local clock, to hundredths of a second.
struct ClockReading {
  std::chrono::year_month_day date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// Injected so that tests run at a fixed moment.
using Clock = std::function<ClockReading()>;

Clock fixedClock(ClockReading reading);

// "mm-dd-yyyy".
std::string dateText(const ClockReading& now);
// "hh:mm:ss", the seconds rounded from the hundredths with their carries.
std::string timeText(const ClockReading& now);

}  // namespace ordeline
