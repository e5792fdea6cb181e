/*
 * Turns the locale's date and time formats into country settings, and rewrites Windows pictures as
 * strftime formats, one run of equal letters at a time.
 */
#include "host/locale.h"

namespace ordeline {

namespace {

// A percent sign is doubled, as strftime would take a single one for the start of a field.
void appendLiteral(std::string& format, char byte) { format += byte == '%' ? "%%" : std::string(1, byte); }

}  // namespace

CountrySettings countryFromLocale() { return countryFromFormats(localeDateFormat(), localeTimeFormat()); }

std::string strftimeFromPicture(std::string_view picture) {
  std::string format;
  for (std::size_t i = 0; i < picture.size();) {
    char letter = picture[i];
    if (letter == '\'') {
      // Quoted text, in which '' stands for a quote.
      for (++i; i < picture.size(); ++i) {
        if (picture[i] != '\'') {
          appendLiteral(format, picture[i]);
        } else if (i + 1 < picture.size() && picture[i + 1] == '\'') {
          // Moves onto the second quote, which the loop's own step then passes: 'o''clock' gives
          // o'clock.
          format += picture[++i];
        } else {
          ++i;
          break;
        }
      }
      continue;
    }
    // The length of the run chooses the field: "ddd, d MMM yy" gives "%a, %d %b %y".
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == letter) ++run;
    switch (letter) {
      case 'd': format += run <= 2 ? "%d" : run == 3 ? "%a" : "%A"; break;
      case 'M': format += run <= 2 ? "%m" : run == 3 ? "%b" : "%B"; break;
      case 'y': format += run <= 2 ? "%y" : "%Y"; break;
      case 'g': break;  // the era, which no numeric date shows
      case 'h': format += "%I"; break;
      case 'H': format += "%H"; break;
      case 'm': format += "%M"; break;
      case 's': format += "%S"; break;
      case 't': format += "%p"; break;
      default: for (std::size_t k = 0; k < run; ++k) appendLiteral(format, letter); break;
    }
    i += run;
  }
  return format;
}

}  // namespace ordeline
