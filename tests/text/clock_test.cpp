/*
 * Checks how a clock reading becomes text and where readings come from. The text tests build
 * readings by hand and compare timeText and dateText with literal strings. The clock tests call a
 * Clock: the fixed one must repeat its reading, and the system one must agree with the C library's
 * local time.
 */
#include "text/clock.h"
#include "host/system_clock.h"

#include <gtest/gtest.h>

#include <time.h>

#include <string>

namespace ordeline {
namespace {

using namespace std::chrono;

// The date is the same for all callers, 31 May 1994, so tests that use it can expect "05-31-1994".
ClockReading at(int hour, int minute, int second, int hundredths) {
  ClockReading reading;
  reading.date = year_month_day{year{1994}, month{5}, day{31}};
  reading.hour = hour;
  reading.minute = minute;
  reading.second = second;
  reading.hundredths = hundredths;
  return reading;
}

// Fifty hundredths round up, 49 do not. The carry runs through seconds, minutes and hours:
// 10:59:59.50 becomes 11:00:00, and 23:59:59.50 wraps to 00:00:00.
TEST(TimeText, RoundsTheSecondsWithTheirCarries) {
  struct Case {
    int hour, minute, second, hundredths;
    std::string text;
  };
  const Case cases[] = {
      {0, 0, 0, 0, "00:00:00"},
      {9, 5, 7, 49, "09:05:07"},
      {9, 5, 7, 50, "09:05:08"},
      {9, 5, 7, 99, "09:05:08"},
      {12, 30, 59, 50, "12:31:00"},
      {10, 59, 59, 50, "11:00:00"},
      {10, 59, 59, 49, "10:59:59"},
      {23, 59, 59, 49, "23:59:59"},
      {23, 59, 59, 50, "00:00:00"},
      {23, 59, 59, 60, "00:00:00"},
      {23, 58, 59, 50, "23:59:00"},
      {13, 7, 3, 0, "13:07:03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(timeText(at(c.hour, c.minute, c.second, c.hundredths)), c.text);
  }
}

// Month and day are padded to two digits and the year to four, so 999 gives "0999".
TEST(DateText, MonthDayFourDigitYear) {
  struct Case {
    int y;
    unsigned m, d;
    std::string text;
  };
  const Case cases[] = {
      {1994, 5, 31, "05-31-1994"},
      {2003, 12, 1, "12-01-2003"},
      {2078, 1, 9, "01-09-2078"},
      {999, 10, 10, "10-10-0999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ClockReading reading;
    reading.date = year_month_day{year{c.y}, month{c.m}, day{c.d}};
    EXPECT_EQ(dateText(reading), c.text);
  }
}

// Rounding belongs to the time text alone: at 23:59:59.99 the time shows midnight while the date
// stays on the 31st, not the 1st of June.
TEST(DateText, NotMovedByTheTimeCarry) {
  ClockReading reading = at(23, 59, 59, 99);
  EXPECT_EQ(timeText(reading), "00:00:00");
  EXPECT_EQ(dateText(reading), "05-31-1994");
}

// Two calls, so that a clock which moved on after its first reading would fail.
TEST(FixedClock, GivesItsReadingEveryTime) {
  Clock clock = fixedClock(at(8, 15, 42, 7));
  for (int call = 0; call < 2; ++call) {
    ClockReading reading = clock();
    EXPECT_EQ(dateText(reading), "05-31-1994");
    EXPECT_EQ(reading.hour, 8);
    EXPECT_EQ(reading.minute, 15);
    EXPECT_EQ(reading.second, 42);
    EXPECT_EQ(reading.hundredths, 7);
  }
}

// The reading is the C library's local time of some second between two
// readings of its own clock (compared field by field, so that a repeated
// hour at the end of summer time cannot confuse the test).
TEST(SystemClock, ReadsTheLocalTime) {
  // time() may lag the clock that is read by a few milliseconds across a
  // second's turn; the same clock brackets the reading.
  auto now = [] {
    timespec at{};
    clock_gettime(CLOCK_REALTIME, &at);
    return at.tv_sec;
  };
  // Both ways to the system clock get the same checks: the plain function wrapped in a Clock, and
  // the Clock that systemClock returns.
  for (Clock clock : {Clock(readSystemClock), systemClock()}) {
    time_t before = now();
    ClockReading reading = clock();
    time_t after = now();

    ASSERT_TRUE(reading.date.ok());
    EXPECT_GE(reading.hundredths, 0);
    EXPECT_LE(reading.hundredths, 99);
    bool matched = false;
    // Usually before and after are the same second and the loop runs once; if the second turned in
    // between, a match with either one will do.
    for (time_t second = before; second <= after && !matched; ++second) {
      tm local{};
#ifdef _WIN32
      // The Windows function takes the result first and returns 0 on success; the POSIX one takes
      // the time first and returns a pointer.
      ASSERT_EQ(localtime_s(&local, &second), 0);
#else
      ASSERT_NE(localtime_r(&second, &local), nullptr);
#endif
      // The C library counts years from 1900 and months from 0: May 1994 is tm_year 94 and tm_mon
      // 4.
      matched = static_cast<int>(reading.date.year()) == local.tm_year + 1900 &&
                static_cast<unsigned>(reading.date.month()) == static_cast<unsigned>(local.tm_mon + 1) &&
                static_cast<unsigned>(reading.date.day()) == static_cast<unsigned>(local.tm_mday) &&
                reading.hour == local.tm_hour && reading.minute == local.tm_min &&
                reading.second == local.tm_sec;
    }
    EXPECT_TRUE(matched) << dateText(reading) << " " << timeText(reading);
  }
}

}  // namespace
}  // namespace ordeline
