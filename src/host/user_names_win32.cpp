#include <windows.h>
#include <lmcons.h>

#include <string>

#include "host/user_names.h"
#include "host/wide_text_win32.h"

namespace ordeline {

namespace {

// Windows' users are no numbers: the program knows its own account only,
// under this number.
constexpr std::uint32_t thisAccount = 0;

}  // namespace

std::string userName(std::uint32_t user) {
  if (user == thisAccount) {
    wchar_t name[UNLEN + 1];
    DWORD size = UNLEN + 1;
    if (::GetUserNameW(name, &size) && size > 1) return utf8Text(std::wstring_view(name, size - 1));
  }
  return std::to_string(user);
}

std::uint32_t effectiveUser() { return thisAccount; }

}  // namespace ordeline
