#include "host/locale.h"

namespace ordeline {

CountrySettings countryFromLocale() { return countryFromFormats(localeDateFormat(), localeTimeFormat()); }

}  // namespace ordeline
