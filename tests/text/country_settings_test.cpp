#include "text/country_settings.h"
#include "host/locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace ordeline {
namespace {

TEST(CountryFromFormats, DateOrderAndSeparators) {
  struct Case {
    std::string dateFormat, timeFormat;
    int dateOrder;
    char dateSeparator, timeSeparator;
  };
  const Case cases[] = {
      {"%m/%d/%y", "%H:%M:%S", 0, '/', ':'},        // the C locale
      {"%m/%d/%Y", "%r", 0, '/', ':'},
      {"%d.%m.%Y", "%H:%M:%S", 1, '.', ':'},
      {"%d/%m/%y", "%T", 1, '/', ':'},
      {"%d-%m-%Y", "%H.%M.%S", 1, '-', '.'},
      {"%Y-%m-%d", "%H:%M:%S", 2, '-', ':'},
      {"%Y/%m/%d", "%R", 2, '/', ':'},
      {"%D", "%T", 0, '/', ':'},
      {"%F", "%T", 2, '-', ':'},
      {"%e.%m.%Y", "%k.%M", 1, '.', '.'},            // blank-padded day and hour
      {"%-d.%-m.%Y", "%OH:%OM", 1, '.', ':'},         // flags and modifiers
      {"%Ey.%m.%d", "%H:%M:%S", 2, '.', ':'},
      {"%a %d.%m.%Y", "%I:%M:%S %p", 1, '.', ':'},    // the weekday is no date field
      {"%d %b %Y", "%H:%M", 1, '/', ':'},             // a blank is no separator
      {"%Y. %m. %d.", "%H:%M:%S", 2, '/', ':'},       // two bytes are no separator
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", 2, '/', ':'},
      {"%d%m%Y", "%H%M%S", 1, '/', ':'},              // nothing between the fields
      {"%m-%Y-%d", "%H:%M", 0, '-', ':'},             // an order that date reading knows not
      {"%d.%m.", "%H:%M", 0, '.', ':'},               // no year
      {"", "", 0, '/', ':'},
      {"%x", "%X", 0, '/', ':'},
      {"%d%%%m%%%Y", "%H", 1, '%', ':'},
      {"%m/%d/%y", "%S'%M", 0, '/', '\''},
      {"%", "%", 0, '/', ':'},                         // a format cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.dateFormat + "] [" + c.timeFormat + "]");
    CountrySettings settings = countryFromFormats(c.dateFormat, c.timeFormat);
    EXPECT_EQ(static_cast<int>(settings.dateOrder), c.dateOrder);  // in the order of DateOrder
    EXPECT_EQ(settings.dateSeparator, c.dateSeparator);
    EXPECT_EQ(settings.timeSeparator, c.timeSeparator);
  }
}

TEST(CountryFromLocale, ReadsTheLocaleFormats) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  std::string saved = previous == nullptr ? "C" : previous;
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  CountrySettings c = countryFromLocale();
  bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  CountrySettings de = german ? countryFromLocale() : CountrySettings{};
  std::setlocale(LC_ALL, saved.c_str());

  // The C locale's "%m/%d/%y" and "%H:%M:%S".
  EXPECT_EQ(c.dateOrder, DateOrder::monthDayYear);
  EXPECT_EQ(c.dateSeparator, '/');
  EXPECT_EQ(c.timeSeparator, ':');
  if (german) {
    EXPECT_EQ(de.dateOrder, DateOrder::dayMonthYear);
    EXPECT_EQ(de.dateSeparator, '.');
    EXPECT_EQ(de.timeSeparator, ':');
  }
}

}  // namespace
}  // namespace ordeline
