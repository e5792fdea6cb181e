#pragma once

// Reading the date columns of list entries into day numbers.

#include <chrono>
#include <optional>
#include <string_view>

#include "text/country_settings.h"

namespace ordeline {

// Day 0 is 30 December 1899.
int dayNumber(std::chrono::year_month_day date);

// The day number of a date text, read in the field order of `country`;
// forms without a year take `currentYear`. Two-digit years 80 to 99 are
// 1980 to 1999, 00 to 79 are 2000 to 2079. Only 1 January 1753 to
// 31 December 2078 can be read; a time of day alone gives day 0. Throws
// Failure for a text that cannot be read as a date.
int readDayNumber(std::string_view text, const CountrySettings& country, std::chrono::year currentYear);
// The same, with nullopt in place of the Failure: for asking every entry,
// where an unreadable date is common (an off-line marker stands there).
std::optional<int> dayNumberOf(std::string_view text, const CountrySettings& country, std::chrono::year currentYear);

}  // namespace ordeline
