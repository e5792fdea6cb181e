#pragma once

#include <string_view>

namespace ordeline {

// How numeric dates are read: 0 month-day-year, 1 day-month-year,
// 2 year-month-day.
struct CountrySettings {
  int dateOrder = 0;
  char dateSeparator = '/';
  char timeSeparator = ':';
};

// From the locale's date and time formats (after setlocale(LC_ALL, "")),
// each field keeping its default where the locale tells nothing.
CountrySettings countryFromLocale();

// The same from two strftime formats (as D_FMT and T_FMT give them): the
// order of month, day and year, and the single punctuation byte between the
// first two date fields and between the first two time fields.
CountrySettings countryFromFormats(std::string_view dateFormat, std::string_view timeFormat);

}  // namespace ordeline
