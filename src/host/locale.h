#pragma once

// What the host's locale says, once the program has taken it on.

#include <string>

#include "text/country_settings.h"

namespace ordeline {

// Takes on the locale that the environment names (LANG, LC_ALL, ...).
void takeLocaleFromEnvironment();

// The locale's character set ("UTF-8", "ISO-8859-1", ...), empty when unknown.
std::string localeCodeSet();
// The locale's date and time formats, in strftime's terms; empty when unknown.
std::string localeDateFormat();
std::string localeTimeFormat();

// From the locale's date and time formats (after takeLocaleFromEnvironment),
// each field keeping its default where the locale tells nothing.
CountrySettings countryFromLocale();

}  // namespace ordeline
