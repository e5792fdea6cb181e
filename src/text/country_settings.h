#pragma once

#include <string_view>

#include "text/date_order.h"

namespace ordeline {

// How numeric dates and times are written.
struct CountrySettings {
  DateOrder dateOrder = DateOrder::monthDayYear;
  char dateSeparator = '/';
  char timeSeparator = ':';
};

// The same from two strftime formats (as D_FMT and T_FMT give them): the
// order of month, day and year, and the single punctuation byte between the
// first two date fields and between the first two time fields.
CountrySettings countryFromFormats(std::string_view dateFormat, std::string_view timeFormat);

}  // namespace ordeline
