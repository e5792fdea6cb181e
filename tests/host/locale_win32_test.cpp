// Windows' country settings come from the user's locale, with the user's
// own changes to it.

#ifdef _WIN32

#include "host/locale.h"
#include "dos/console.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace ordeline {
namespace {

// Sets one of the user's locale settings for a test and puts it back.
class UserSetting {
 public:
  UserSetting(LCTYPE item, const wchar_t* value) : item_(item) {
    wchar_t before[128];
    int length = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, item, before, 128);
    if (length > 0) before_.assign(before, static_cast<std::size_t>(length - 1));
    set_ = ::SetLocaleInfoW(LOCALE_USER_DEFAULT, item, value) != 0;
  }
  ~UserSetting() {
    if (set_) ::SetLocaleInfoW(LOCALE_USER_DEFAULT, item_, before_.c_str());
  }
  bool isSet() const { return set_; }

 private:
  LCTYPE item_;
  std::wstring before_;
  bool set_ = false;
};

TEST(CountryFromLocaleWin32, FollowsTheUsersShortDateAndTime) {
  struct Case {
    const wchar_t* date;
    const wchar_t* time;
    DateOrder order;
    char dateSeparator, timeSeparator;
  };
  const Case cases[] = {
      {L"dd.MM.yyyy", L"HH:mm:ss", DateOrder::dayMonthYear, '.', ':'},
      {L"yyyy-MM-dd", L"HH.mm.ss", DateOrder::yearMonthDay, '-', '.'},
      {L"M/d/yyyy", L"h:mm:ss tt", DateOrder::monthDayYear, '/', ':'},
  };
  for (const Case& c : cases) {
    UserSetting date(LOCALE_SSHORTDATE, c.date);
    UserSetting time(LOCALE_STIMEFORMAT, c.time);
    if (!date.isSet() || !time.isSet()) GTEST_SKIP() << "the user's locale settings cannot be changed here";
    CountrySettings settings = countryFromLocale();
    EXPECT_EQ(settings.dateOrder, c.order);
    EXPECT_EQ(settings.dateSeparator, c.dateSeparator);
    EXPECT_EQ(settings.timeSeparator, c.timeSeparator);
  }
}

// The console's lines are UTF-8 where the console shows UTF-8 bytes.
TEST(LocaleCodeSetWin32, FollowsTheConsolesCodePage) {
  UINT before = ::GetConsoleOutputCP();
  if (before == 0 || !::SetConsoleOutputCP(CP_UTF8)) GTEST_SKIP() << "no console to set";
  bool utf8 = localeIsUtf8();
  std::string named = localeCodeSet();
  ::SetConsoleOutputCP(437);
  bool oem = localeIsUtf8();
  std::string oemNamed = localeCodeSet();
  ::SetConsoleOutputCP(before);
  EXPECT_TRUE(utf8);
  EXPECT_EQ(named, "UTF-8");
  EXPECT_FALSE(oem);
  EXPECT_EQ(oemNamed, "CP437");
}

}  // namespace
}  // namespace ordeline

#endif
