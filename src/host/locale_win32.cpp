#include <windows.h>

#include <clocale>
#include <string>

#include "host/locale.h"
#include "host/wide_text_win32.h"

namespace ordeline {

namespace {

// One of the user's locale settings, with the changes made to it in the
// control panel; empty when it has none.
std::string userSetting(LCTYPE item) {
  wchar_t text[LOCALE_NAME_MAX_LENGTH * 4];
  int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, text, static_cast<int>(std::size(text)));
  if (length <= 1) return std::string();
  return utf8Text(std::wstring_view(text, static_cast<std::size_t>(length - 1)));
}

}  // namespace

void takeLocaleFromEnvironment() { std::setlocale(LC_ALL, ""); }

// What the console shows the bytes written to it as; a pipe or a file
// takes them as the console would.
std::string localeCodeSet() {
  UINT page = ::GetConsoleOutputCP();
  if (page == 0) return std::string();
  if (page == CP_UTF8) return "UTF-8";
  return "CP" + std::to_string(page);
}

// The short date's picture; where the user has none, the older order
// number and separator stand for it.
std::string localeDateFormat() {
  std::string picture = userSetting(LOCALE_SSHORTDATE);
  if (!picture.empty()) return strftimeFromPicture(picture);
  std::string order = userSetting(LOCALE_IDATE);
  std::string separator = userSetting(LOCALE_SDATE);
  if (order == "0") return "%m" + separator + "%d" + separator + "%Y";
  if (order == "1") return "%d" + separator + "%m" + separator + "%Y";
  if (order == "2") return "%Y" + separator + "%m" + separator + "%d";
  return std::string();
}

std::string localeTimeFormat() {
  std::string picture = userSetting(LOCALE_STIMEFORMAT);
  if (!picture.empty()) return strftimeFromPicture(picture);
  std::string separator = userSetting(LOCALE_STIME);
  if (separator.empty()) return std::string();
  std::string hours = userSetting(LOCALE_ITIME) == "1" ? "%H" : "%I";
  return hours + separator + "%M" + separator + "%S";
}

}  // namespace ordeline
