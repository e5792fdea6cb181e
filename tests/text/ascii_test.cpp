// Only A-Z and a-z have a case, and only 0-9 are digits: the bytes of code
// page 437 above 0x7F, and every other byte, stay as they are.

#include "text/ascii.h"

#include <gtest/gtest.h>

namespace ordeline {
namespace {

TEST(Ascii, OnlyTheAsciiLettersChangeCase) {
  for (int byte = 0; byte < 256; ++byte) {
    char c = static_cast<char>(byte);
    bool lower = byte >= 'a' && byte <= 'z';
    bool upper = byte >= 'A' && byte <= 'Z';
    EXPECT_EQ(isAsciiLetter(c), lower || upper) << byte;
    EXPECT_EQ(isAsciiDigit(c), byte >= '0' && byte <= '9') << byte;
    EXPECT_EQ(asciiUpper(c), lower ? static_cast<char>(byte - 32) : c) << byte;
    EXPECT_EQ(asciiLower(c), upper ? static_cast<char>(byte + 32) : c) << byte;
  }
  // The accented small letters of the code page keep their case here.
  EXPECT_EQ(upperAscii("readme.txt \x81\x82"), "README.TXT \x81\x82");
  EXPECT_EQ(lowerAscii("DRIVE C \x9A"), "drive c \x9A");
  EXPECT_TRUE(hasAsciiLower("READMe"));
  EXPECT_FALSE(hasAsciiLower("README.\x81"));
}

TEST(Ascii, NamesCompareWithoutRegardToAsciiCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"ordeline.cfg", "ORDELINE.CFG", true}, {"Ordeline.Cfg", "ORDELINE.CFG", true},
      {"ORDELINE.CF", "ORDELINE.CFG", false}, {"\x81.CFG", "\x9A.CFG", false},
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(sameIgnoringAsciiCase(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
}  // namespace ordeline
