/*
 * Takes on the environment's locale and reads its items with nl_langinfo, which answers for the
 * locale set at that moment: takeLocaleFromEnvironment has to come first.
 */
#include <langinfo.h>

#include <clocale>

#include "host/locale.h"

namespace ordeline {

namespace {

// Copied at once, since a later call may overwrite the text.
std::string itemText(nl_item item) {
  const char* text = ::nl_langinfo(item);
  return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

void takeLocaleFromEnvironment() { std::setlocale(LC_ALL, ""); }

std::string localeCodeSet() { return itemText(CODESET); }
std::string localeDateFormat() { return itemText(D_FMT); }
std::string localeTimeFormat() { return itemText(T_FMT); }

}  // namespace ordeline
