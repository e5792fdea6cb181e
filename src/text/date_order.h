#pragma once

// The order of the fields of a numeric date, as the country writes it.

namespace ordeline {

enum class DateOrder : unsigned char { monthDayYear, dayMonthYear, yearMonthDay };

}  // namespace ordeline
