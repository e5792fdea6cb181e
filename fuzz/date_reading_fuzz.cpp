// Reading dates into day numbers, in all three date orders. The first
// four bytes choose the date and time separators and the current year;
// the rest is the date text.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/country_settings.h"
#include "text/date_reading.h"
#include "text/failure.h"

namespace ordeline::fuzz {
namespace {

std::optional<int> dayOf(std::string_view text, const CountrySettings& country, int year) {
  try {
    return readDayNumber(text, country, std::chrono::year{year});
  } catch (const Failure&) {
    return std::nullopt;
  }
}

std::string twoDigits(int value) { return std::string{char('0' + value / 10 % 10), char('0' + value % 10)}; }

// A date written the way the directory listing writes it must read back.
void checkListingDate(const std::uint8_t* data, const CountrySettings& country, int currentYear) {
  // Two-digit years reach 2079, but the readable range ends with 2078.
  int year = 1980 + data[0] % 99;
  int month = 1 + data[1] % 12;
  int day = 1 + data[2] % 28;
  std::string y = twoDigits(year), m = twoDigits(month), d = twoDigits(day);
  std::string text = country.dateOrder == DateOrder::dayMonthYear ? d + "-" + m + "-" + y
                   : country.dateOrder == DateOrder::yearMonthDay ? y + "-" + m + "-" + d
                                            : m + "-" + d + "-" + y;
  std::optional<int> read = dayOf(text, country, currentYear);
  int expected = dayNumber(std::chrono::year{year} / month / day);
  require(read && *read == expected, "a listing date does not read back", text);
}

}  // namespace
}  // namespace ordeline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordeline;
  using namespace ordeline::fuzz;
  if (size < 4) return 0;
  int currentYear = 1700 + (data[2] | data[3] << 8) % 500;
  std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  const int first = dayNumber(std::chrono::year{1753} / 1 / 1);
  const int last = dayNumber(std::chrono::year{2078} / 12 / 31);

  for (int order = 0; order < 3; ++order) {
    CountrySettings country;
    country.dateOrder = static_cast<DateOrder>(order);
    country.dateSeparator = static_cast<char>(data[0]);
    country.timeSeparator = static_cast<char>(data[1]);
    std::optional<int> day = dayOf(text, country, currentYear);
    if (day) require(*day == 0 || (*day >= first && *day <= last), "a day number outside the readable range", text);
    // Only the first 129 bytes are looked at.
    if (text.size() > 129) require(dayOf(text.substr(0, 129), country, currentYear) == day, "bytes past 129 counted", text);
    if (size >= 7) checkListingDate(data + 4, country, currentYear);
  }
  return 0;
}
