/*
 * Checks that showLine ends each line with a line feed and passes its bytes raw or turned into
 * UTF-8, as the Console's flag says, and that localeIsUtf8 follows the process's locale, which
 * LocaleScope switches.
 */
#include "dos/console.h"

#include <gtest/gtest.h>

#include <clocale>
#include <sstream>
#include <string>

namespace ordeline {
namespace {

using namespace std::string_literals;

TEST(ShowLine, RawBytesEndedByLineFeed) {
  std::ostringstream out;
  Console console{&out, false};
  showLine(console, "\xDA\xC4 A:\\UPLOADS\\ \xB3 ok");
  showLine(console, "");
  showLine(console, "nul\0inside"s);
  EXPECT_EQ(out.str(), "\xDA\xC4 A:\\UPLOADS\\ \xB3 ok\n\nnul\0inside\n"s);
}

TEST(ShowLine, CodePageAsUtf8) {
  std::ostringstream out;
  Console console{&out, true};
  showLine(console, " LIST.LST \xB3 C:\\FILES\\");
  // Split in two because a hex escape takes in every hex digit after it: "\x81ber" would swallow
  // the b and e.
  showLine(console, "\xC4\xC4\xC2\xC4\xC4 \x81" "ber");
  EXPECT_EQ(out.str(), " LIST.LST │ C:\\FILES\\\n──┬── über\n");
}

// Sets a locale for one test and puts the previous one back.
class LocaleScope {
 public:
  explicit LocaleScope(const char* name) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied before the next setlocale call, which may overwrite the string it returned.
    previous_ = previous == nullptr ? "C" : previous;
    // A null answer means the locale is not installed and the old one still holds.
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, previous_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

TEST(LocaleIsUtf8, FollowsTheCharacterSet) {
  {
    LocaleScope locale("C");
    ASSERT_TRUE(locale.active());
    EXPECT_FALSE(localeIsUtf8());
  }
  bool tried = false;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    LocaleScope locale(name);
    // Names differ between hosts, so one that is not installed is passed over.
    if (!locale.active()) continue;
    tried = true;
    SCOPED_TRACE(name);
    EXPECT_TRUE(localeIsUtf8());
    break;
  }
  if (!tried) GTEST_SKIP() << "no UTF-8 locale installed";
}

}  // namespace
}  // namespace ordeline
