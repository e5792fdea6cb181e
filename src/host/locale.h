#pragma once

// What the host's locale says, once the program has taken it on.

#include <string>
#include <string_view>

#include "text/country_settings.h"

namespace ordeline {

// Takes on the locale that the environment names (LANG, LC_ALL, ...; on
// Windows the user's).
void takeLocaleFromEnvironment();

// The locale's character set ("UTF-8", "ISO-8859-1", ...), empty when unknown.
// On Windows that of the console's output ("UTF-8", "CP850").
std::string localeCodeSet();
// The locale's date and time formats, in strftime's terms; empty when unknown.
std::string localeDateFormat();
std::string localeTimeFormat();

// From the locale's date and time formats (after takeLocaleFromEnvironment),
// each field keeping its default where the locale tells nothing.
CountrySettings countryFromLocale();

// A Windows date or time picture ("dd.MM.yyyy", "h:mm:ss tt") in strftime's
// terms ("%d.%m.%Y", "%I:%M:%S %p"): the formats above, where the locale
// gives pictures.
std::string strftimeFromPicture(std::string_view picture);

}  // namespace ordeline
