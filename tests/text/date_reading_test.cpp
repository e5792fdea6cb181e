/*
 * Pins down which texts count as dates and which day number each gives. Most tests are tables of
 * Case rows run by checkCases, which puts a row through both the throwing readDayNumber and the
 * optional dayNumberOf, so the two cannot drift apart. Expected dates are turned into numbers by
 * dayNumber, which has a test of its own against literal values. The last test compares two routes
 * through dayNumberOf with each other instead of with a table.
 */
#include "text/date_reading.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "text/failure.h"

namespace ordeline {
namespace {

using namespace std::chrono;
using namespace std::string_literals;

// Lets a row in the tables say that the text must be refused.
constexpr std::nullopt_t unreadable = std::nullopt;
// Day number 0, which a text holding a time but no date reads as.
constexpr year_month_day dayZero = 1899y / December / 30;

// These three differ in the order of the fields alone, so a text that reads differently under them
// does so because of that order.
const CountrySettings monthFirst{DateOrder::monthDayYear, '/', ':'};
const CountrySettings dayFirst{DateOrder::dayMonthYear, '/', ':'};
const CountrySettings yearFirst{DateOrder::yearMonthDay, '/', ':'};
// A country whose own separators are none of the built-in ones.
const CountrySettings ownSeparators{DateOrder::dayMonthYear, ';', '\''};

// One text, the country it is read under and the date it must give; no date means that it must be
// refused.
struct Case {
  std::string text;
  CountrySettings country;
  std::optional<year_month_day> expected;
  // Matters where the text leaves the year out; rows that depend on another year override it.
  year currentYear = 2024y;
};

// Takes whole tables, and the trace names text, order and year, since a failure is reported from
// in here and not from the row.
void checkCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.text + "] order " + std::to_string(static_cast<int>(c.country.dateOrder)) + " in " +
                 std::to_string(static_cast<int>(c.currentYear)));
    if (c.expected) {
      EXPECT_EQ(readDayNumber(c.text, c.country, c.currentYear), dayNumber(*c.expected));
    } else {
      EXPECT_THROW(readDayNumber(c.text, c.country, c.currentYear), Failure);
    }
    // The form without the exception reads every text the same way.
    std::optional<int> expected;
    // Stays empty for a refused text, which must then give an empty optional where the other form
    // throws Failure.
    if (c.expected) expected = dayNumber(*c.expected);
    EXPECT_EQ(dayNumberOf(c.text, c.country, c.currentYear), expected);
  }
}

// 1 March 1900 is 61 because 1900 has no 29 February: 31 December is 1, 28 February is 60. Days
// before the start count down below zero, as 1 January 1753 shows.
TEST(DayNumber, CountsFromTheLastDaysOf1899) {
  struct DayCase {
    year_month_day date;
    int day;
  };
  const DayCase cases[] = {
      {1899y / December / 30, 0},    {1899y / December / 31, 1}, {1900y / March / 1, 61},
      {2000y / January / 1, 36526},  {1995y / March / 31, 34789}, {1753y / January / 1, -53688},
      {2078y / December / 31, 65380},
  };
  for (const DayCase& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(dayNumber(c.date), c.day);
  }
}

// Literal numbers on the right, so that an error in dayNumber cannot cancel out here as it could
// in checkCases. The two ends of the readable range and the time without a date are included.
TEST(ReadDayNumber, GivesTheDayNumberItself) {
  EXPECT_EQ(readDayNumber("03-31-95", monthFirst, 2024y), 34789);
  EXPECT_EQ(readDayNumber("01-01-1753", monthFirst, 2024y), -53688);
  EXPECT_EQ(readDayNumber("12-31-2078", monthFirst, 2024y), 65380);
  EXPECT_EQ(readDayNumber("10:20:30", monthFirst, 2024y), 0);
}

// The separators -, / and . work in all the countries tried here and may be mixed; a country's own
// separator is accepted in addition, so "31;05;94" reads under ownSeparators and fails under
// dayFirst. The field order is not guessed: "05-31-94" under dayFirst would be month 31 and is
// refused, not swapped.
TEST(ReadDayNumber, NumericDates) {
  checkCases({
      {"05-31-94", monthFirst, 1994y / May / 31},
      {"5/31/94", monthFirst, 1994y / May / 31},
      {"05.31.94", monthFirst, 1994y / May / 31},
      {"05/31.94", monthFirst, 1994y / May / 31},
      {"05-31-2024", monthFirst, 2024y / May / 31},
      {"05-31-94   ", monthFirst, 1994y / May / 31},
      {"  05-31-94", monthFirst, 1994y / May / 31},
      {"01-10-05", monthFirst, 2005y / January / 10},
      {"05-31-94", dayFirst, unreadable},
      {"12-05-94", dayFirst, 1994y / May / 12},
      {"31.05.2024", dayFirst, 2024y / May / 31},
      {"94-05-31", yearFirst, 1994y / May / 31},
      {"2024/05/31", yearFirst, 2024y / May / 31},
      {"05-31-94", yearFirst, unreadable},
      {"31;05;94", ownSeparators, 1994y / May / 31},
      {"31-05-94", ownSeparators, 1994y / May / 31},
      {"31;05;94", dayFirst, unreadable},
      // A separator byte with blanks beside it is still one separator.
      {"05 -31-94", monthFirst, 1994y / May / 31},
      {"05- 31-94", monthFirst, 1994y / May / 31},
      // Three numbers need two date separators.
      {"05 31 94", monthFirst, unreadable},
      {"05-31 94", monthFirst, unreadable},
      {"05,31,94", monthFirst, unreadable},
      {"05, 31, 94", monthFirst, unreadable},
      {"05--31-94", monthFirst, unreadable},
      {"05-31-94-", monthFirst, unreadable},
      {"05-31-94, ", monthFirst, unreadable},
      {"05-31-94,", monthFirst, unreadable},
      {"1-2-3-4", monthFirst, unreadable},
      {"05-31-94 X", monthFirst, unreadable},
      {"05-31-94X", monthFirst, unreadable},
      {"05-31-94 A", monthFirst, unreadable},
      {"\xAF" "05-31-94", monthFirst, unreadable},
      {"05-31-94\xAF", monthFirst, unreadable},
      {"", monthFirst, unreadable},
      {"   ", monthFirst, unreadable},
      {"05", monthFirst, unreadable},
  });
}

// The day must exist in the Gregorian calendar, so 2000 has a 29 February and 1900 has none. The
// year must lie from 1753 to 2078, both ends included.
TEST(ReadDayNumber, CalendarChecks) {
  checkCases({
      {"13-05-94", monthFirst, unreadable},
      {"00-05-94", monthFirst, unreadable},
      {"05-00-94", monthFirst, unreadable},
      {"04-31-94", monthFirst, unreadable},
      {"04-30-94", monthFirst, 1994y / April / 30},
      {"02-29-2000", monthFirst, 2000y / February / 29},
      {"02-29-1996", monthFirst, 1996y / February / 29},
      {"02-29-1995", monthFirst, unreadable},
      {"02-29-1900", monthFirst, unreadable},
      {"01-01-1753", monthFirst, 1753y / January / 1},
      {"12-31-1752", monthFirst, unreadable},
      {"12-31-2078", monthFirst, 2078y / December / 31},
      {"01-01-2079", monthFirst, unreadable},
      {"29.02.1900", dayFirst, unreadable},
      {"1996-02-29", yearFirst, 1996y / February / 29},
      {"1995-02-29", yearFirst, unreadable},
  });
}

// 80 to 99 mean 1980 to 1999, and 00 to 79 mean 2000 to 2079. As 2079 is past the last readable
// year, 79 is refused while 78 is the latest two-digit year that works. 100 is taken as the year
// 100, far before 1753.
TEST(ReadDayNumber, TwoDigitYearsStartIn1980) {
  checkCases({
      {"01-01-00", monthFirst, 2000y / January / 1},
      {"12-31-78", monthFirst, 2078y / December / 31},
      {"01-01-79", monthFirst, unreadable},
      {"01-01-80", monthFirst, 1980y / January / 1},
      {"12-31-99", monthFirst, 1999y / December / 31},
      // The window is fixed: it does not slide with the current year.
      {"05-31-94", monthFirst, 1994y / May / 31, 2078y},
      {"05-31-05", monthFirst, 2005y / May / 31, 1995y},
      {"00-05-31", yearFirst, 2000y / May / 31},
      {"31 May 79", monthFirst, unreadable},
      // From 100 on a year stands as written.
      {"01-01-100", monthFirst, unreadable},
      {"01-01-1980", monthFirst, 1980y / January / 1},
  });
}

// A number is reduced modulo 65536 before the range checks, so 65541 passes as month 5 and 65536
// fails as month 0.
TEST(ReadDayNumber, NumbersWrapAt16Bits) {
  checkCases({
      {"65541-31-94", monthFirst, 1994y / May / 31},    // 65536 + 5
      {"05-65567-94", monthFirst, 1994y / May / 31},    // 65536 + 31
      {"05-31-67560", monthFirst, 2024y / May / 31},    // 65536 + 2024
      {"65536-31-94", monthFirst, unreadable},          // month 0
      {"05-31-65535", monthFirst, unreadable},
  });
}

// The pair is first a day and month in the country's order. If that day does not exist, it is read
// as a month and a year: "5-94" has no day 94, so it becomes 1 May 1994. Under yearFirst the
// fallback takes the year first, so "94-5" reads and "5-94" would need month 94.
TEST(ReadDayNumber, TwoNumbersTryTheCurrentYearFirst) {
  checkCases({
      {"5-31", monthFirst, 2024y / May / 31, 2024y},
      {"5-31", monthFirst, 1995y / May / 31, 1995y},
      {"2-29", monthFirst, 2024y / February / 29, 2024y},
      // Not a day of this year: then month and year, on day 1.
      {"2-29", monthFirst, 2029y / February / 1, 2023y},
      {"5-94", monthFirst, 1994y / May / 1},
      {"5/1994", monthFirst, 1994y / May / 1},
      {"13-94", monthFirst, unreadable},
      {"5-79", monthFirst, unreadable},
      {"5 31", monthFirst, unreadable},
      {"5, 31", monthFirst, unreadable},
      {"31-5", dayFirst, 2024y / May / 31, 2024y},
      {"29-2", dayFirst, 2024y / February / 29, 2024y},
      // The fallback keeps the first number as the month.
      {"29-2", dayFirst, unreadable, 2023y},
      {"5-94", dayFirst, 1994y / May / 1},
      {"5-31", yearFirst, 2024y / May / 31, 2024y},
      {"94-5", yearFirst, 1994y / May / 1},
      {"2024-5", yearFirst, 2024y / May / 1},
      {"5-94", yearFirst, unreadable},
  });
}

// The side on which the number stands decides its meaning: "May 31" is May 2031, "31 May" is a day
// of the current year. That second form has no fallback, so "29 Feb" fails in 2023 where "2-29"
// would become February 2029. With the month in front, day and year need more than a blank between
// them: "May 31, 1994" reads, "May 31 1994" does not. The country's order plays no part once a
// word names the month.
TEST(ReadDayNumber, MonthWords) {
  checkCases({
      {"May 94", monthFirst, 1994y / May / 1},
      {"may 94", monthFirst, 1994y / May / 1},
      {"May-94", monthFirst, 1994y / May / 1},
      {"May94", monthFirst, 1994y / May / 1},
      {"May 31", monthFirst, 2031y / May / 1},
      {"Sept 1994", dayFirst, 1994y / September / 1},
      {"DECEMBER 78", monthFirst, 2078y / December / 1},
      {"May, 94", monthFirst, unreadable},
      {"31 May", monthFirst, 2024y / May / 31, 2024y},
      {"31 May", monthFirst, 1995y / May / 31, 1995y},
      {"29 Feb", monthFirst, unreadable, 2023y},
      {"31 May 94", monthFirst, 1994y / May / 31},
      {"31-May-1994", monthFirst, 1994y / May / 31},
      {"31May94", yearFirst, 1994y / May / 31},
      {"31 Jun 94", monthFirst, unreadable},
      {"May 31, 1994", monthFirst, 1994y / May / 31},
      {"May 31, 1994", dayFirst, 1994y / May / 31},
      {"May-31, 1994", monthFirst, 1994y / May / 31},
      {"May, 31, 1994", monthFirst, 1994y / May / 31},
      {"May, 31-1994", monthFirst, 1994y / May / 31},
      {"May, 31 1994", monthFirst, unreadable},
      {"May 31 1994", monthFirst, unreadable},
      {"May 31-1994", monthFirst, unreadable},
      {"May 31,1994", monthFirst, unreadable},
      {"5 May, 94", monthFirst, unreadable},
      {"31, May 94", monthFirst, unreadable},
      {"May", monthFirst, unreadable},
      {"May Jun 94", monthFirst, unreadable},
      {"31 May Jun", monthFirst, unreadable},
      {"Mayo 5", monthFirst, unreadable},
      {"Ma 94", monthFirst, unreadable},
      {"Septembers 94", monthFirst, unreadable},
  });
}

// The name is not checked against the date: 31 May 1994 was a Tuesday, yet "Friday" in front of it
// is accepted. Shortened names work from three letters on, so "WEDNES" passes and "Fr" does not,
// and extra letters as in "Fridays" are refused.
TEST(ReadDayNumber, WeekdaysAreSkipped) {
  checkCases({
      {"Friday 05-31-94", monthFirst, 1994y / May / 31},
      {"Fri 05-31-94", monthFirst, 1994y / May / 31},
      {"fri   05-31-94", monthFirst, 1994y / May / 31},
      {"WEDNES 05-31-94", monthFirst, 1994y / May / 31},
      {"Fri05-31-94", monthFirst, 1994y / May / 31},
      {"Friday 31 May 94", monthFirst, 1994y / May / 31},
      {"Fr 05-31-94", monthFirst, unreadable},
      {"Sa 05-31-94", monthFirst, unreadable},
      {"Fridays 05-31-94", monthFirst, unreadable},
      {"Friday, 05-31-94", monthFirst, unreadable},
      {"Friday", monthFirst, unreadable},
  });
}

// A time must be well formed but leaves the day number as it is. It follows the date after a
// blank, needs at least hours and minutes, and may end in am or pm, even as a bare "p". Standing
// alone it gives day 0.
TEST(ReadDayNumber, TimeOfDay) {
  checkCases({
      {"05-31-94 10:20", monthFirst, 1994y / May / 31},
      {"05-31-94 10:20 pm", monthFirst, 1994y / May / 31},
      {"05-31-94 10:20:30 AM", monthFirst, 1994y / May / 31},
      {"05-31-94 10:20pm", monthFirst, 1994y / May / 31},
      {"05-31-94 10:20 p", monthFirst, 1994y / May / 31},
      {"Fri 05-31-94 10:20:30 pm", monthFirst, 1994y / May / 31},
      {"May 31, 1994 10:20", monthFirst, 1994y / May / 31},
      {"31;05;94 10'20", ownSeparators, 1994y / May / 31},
      {"31;05;94 10'20", dayFirst, unreadable},
      {"10:20:30", monthFirst, dayZero},
      {"10:20", monthFirst, dayZero},
      {"10:20 pm", monthFirst, dayZero},
      {"Friday 10:20", monthFirst, dayZero},
      // A time does not make a bad date good.
      {"13-05-94 10:20", monthFirst, unreadable},
      {"05-31 10:20", monthFirst, 2024y / May / 31, 2024y},
      {"05-31-94-10:20", monthFirst, unreadable},
      {"05-31-94 10", monthFirst, unreadable},
      {"05-31-94 10:", monthFirst, unreadable},
      {"05-31-94 10:20-30", monthFirst, unreadable},
      {"05-31-94 10:20:30:40", monthFirst, unreadable},
      {"05-31-94 10:20 05", monthFirst, unreadable},
      {"05-31-94 10:20 pmx", monthFirst, unreadable},
      {"05-31-94 10:20 X", monthFirst, unreadable},
      {"05-31-94 pm", monthFirst, unreadable},
      {"05-31-94 10:May", monthFirst, unreadable},
      {"10:20 05-31-94", monthFirst, unreadable},
  });
}

// The first row has 8 + 120 bytes before the X, which is then byte 129 and still spoils the text;
// one more blank pushes it out of sight. In the last row 6 + 115 bytes leave room for 8 more, so
// "1994" is cut to "19" and read as 2019.
TEST(ReadDayNumber, LooksAtTheFirst129BytesOnly) {
  checkCases({
      {"05-31-94" + std::string(120, ' ') + "X", monthFirst, unreadable},  // X is byte 129
      {"05-31-94" + std::string(121, ' ') + "X", monthFirst, 1994y / May / 31},
      // The cut falls inside the year: 05-31-19.
      {"Friday" + std::string(115, ' ') + "05-31-1994", monthFirst, 2019y / May / 31},
  });
}

// More numbers than a date and a time can hold must end in an ordinary refusal, however many there
// are.
TEST(ReadDayNumber, TooManyTokens) {
  checkCases({
      {"1 2 3 4 5 6 7 8", monthFirst, unreadable},
      {"05-31-94 10:20:30:40:50", monthFirst, unreadable},
      {[] {
         // Sixty times two bytes make 120, below the limit of 129, so the cut does not shorten
         // this text.
         std::string many;
         for (int i = 0; i < 60; ++i) many += "1 ";
         return many;
       }(),
       monthFirst, unreadable},
  });
}

TEST(ReadDayNumber, FailureNamesTheText) {
  try {
    readDayNumber("13-05-94", monthFirst, 2024y);
    // Reached when the call returned normally; without it a missing exception would let the test
    // pass.
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    // Looks for the text inside the message, so the wording around it may change freely.
    EXPECT_NE(std::string(failure.what()).find("13-05-94"), std::string::npos) << failure.what();
  }
}

}  // namespace
}  // namespace ordeline

namespace ordeline {
namespace {

// Eight-byte dates "nn?nn?nn" are read on a short path; a leading blank,
// which the token rules skip, sends the same date down the whole grammar.
TEST(DayNumberOf, EightByteDatesReadAsTheWholeGrammarReadsThem) {
  // Besides real separators these are bytes that the reading could mistake for one: a blank, a
  // letter, a digit and a control byte.
  const std::string separators = std::string("-/.;:' A0") + '\x1A';
  // The last two countries have a digit and a blank as their date separator, where a byte could be
  // taken either as a separator or as part of the fields around it.
  const CountrySettings countries[] = {monthFirst, dayFirst, yearFirst, ownSeparators, {DateOrder::monthDayYear, '0', '.'}, {DateOrder::dayMonthYear, ' ', '-'}};
  // Chosen around the limits: 12 and 13 for months, 28 to 32 for days, 79 and 80 for the turn of
  // the century window.
  const unsigned numbers[] = {0, 1, 2, 9, 12, 13, 28, 29, 30, 31, 32, 59, 79, 80, 99};
  int readable = 0;
  for (const CountrySettings& country : countries) {
    for (unsigned a : numbers) {
      for (unsigned b : numbers) {
        for (char first : separators) {
          // The second separator is one of three fixed ones or a repeat of the first, so both
          // mixed and matching pairs occur.
          for (char second : {'-', '/', ';', first}) {
            char text[9];
            // All numbers are below 100, so "%02u" gives two digits and the text is eight bytes
            // plus the final NUL. The last field stays 26, which serves as the year 2026 or, under
            // yearFirst, as a day.
            std::snprintf(text, sizeof text, "%02u%c%02u%c%02u", a, first, b, second, 26u);
            std::string date(text, 8);
            std::optional<int> shortPath = dayNumberOf(date, country, 2024y);
            // The blank makes nine bytes of the same date. An assertion rather than an
            // expectation, so the first mismatch ends the test instead of flooding the log from
            // 54000 combinations.
            ASSERT_EQ(shortPath, dayNumberOf(" " + date, country, 2024y)) << date << " order " << static_cast<int>(country.dateOrder);
            // Two refusals also compare equal, so the dates that were really read are counted
            // apart.
            if (shortPath) ++readable;
          }
        }
      }
    }
  }
  EXPECT_GT(readable, 1000);  // the table reaches the readable dates, not only the unreadable ones
}

}  // namespace
}  // namespace ordeline
