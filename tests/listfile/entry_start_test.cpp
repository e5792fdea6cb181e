// The file name an entry line begins with: what the listing of one file is
// asked for.

#include <gtest/gtest.h>

#include <string_view>

#include "listfile/entry_start.h"

namespace ordeline {
namespace {

TEST(EntryFileNameTest, TakesTheTextBeforeTheFirstBlank) {
  struct Case {
    std::string_view entryLine;
    std::string_view fileName;
  };
  const Case cases[] = {
      {"FILE.ZIP   1024  03-15-95  A file", "FILE.ZIP"},
      {"FILE.ZIP", "FILE.ZIP"},  // a bare name
      {" LEADING", ""},
      {"", ""},
      {"A+B.ZIP\tTAB x", "A+B.ZIP\tTAB"},  // only a blank ends the name
      {"..\\FILES\\README x", "..\\FILES\\README"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entryLine);
    EXPECT_EQ(entryFileName(c.entryLine), c.fileName);
  }
}

}  // namespace
}  // namespace ordeline
