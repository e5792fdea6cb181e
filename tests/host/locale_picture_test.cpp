// Windows' date and time pictures read as strftime formats (what the
// country settings make of them on Windows: locale_win32_test.cpp).

#include "host/locale.h"

#include <gtest/gtest.h>

#include <string>

namespace ordeline {
namespace {

TEST(StrftimeFromPicture, FieldsQuotesAndLiterals) {
  struct Case {
    std::string picture, format;
  };
  const Case cases[] = {
      {"M/d/yyyy", "%m/%d/%Y"},                 // en-US
      {"dd.MM.yyyy", "%d.%m.%Y"},               // de-DE
      {"yyyy-MM-dd", "%Y-%m-%d"},               // sv-SE
      {"d/MM/yy", "%d/%m/%y"},
      {"dddd, MMMM d, yyyy", "%A, %B %d, %Y"},  // a long date: weekday and month names
      {"ddd dd MMM yyyy", "%a %d %b %Y"},
      {"gg yyyy/M/d", " %Y/%m/%d"},             // the era shows no number
      {"h:mm:ss tt", "%I:%M:%S %p"},
      {"HH:mm:ss", "%H:%M:%S"},
      {"H.mm", "%H.%M"},
      {"tt h:mm", "%p %I:%M"},
      {"yyyy'\xE5\xB9\xB4'M'\xE6\x9C\x88'd'\xE6\x97\xA5'", "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5"},
      {"H 'h' mm", "%H h %M"},                  // a pattern letter quoted is text
      {"h 'o''clock' tt", "%I o'clock %p"},     // '' in quotes is a quote
      {"HH:mm 'cut", "%H:%M cut"},              // a quote left open runs to the end
      {"d%M", "%d%%%m"},                        // a percent sign stays one
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(strftimeFromPicture(c.picture), c.format);
  }
}

}  // namespace
}  // namespace ordeline
