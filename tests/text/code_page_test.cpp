#include "text/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace ordeline {
namespace {

using namespace std::string_literals;

// The characters of the bytes 0x80 to 0xFF, sixteen to a row; the last one
// is the no-break space.
const std::string upperHalfCharacters =
    "ÇüéâäàåçêëèïîìÄÅ"
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    "áíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩"
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

std::string allBytes(int from, int to) {
  std::string bytes;
  for (int byte = from; byte <= to; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

TEST(CodePage, UpperHalfAsUnicode) {
  EXPECT_EQ(cp437ToUtf8(allBytes(0x80, 0xFF)), upperHalfCharacters);
  EXPECT_EQ(utf8ToCp437(upperHalfCharacters), allBytes(0x80, 0xFF));
}

TEST(CodePage, LowerHalfStaysAsItIs) {
  const std::string lower = allBytes(0x00, 0x7F);
  EXPECT_EQ(cp437ToUtf8(lower), lower);
  EXPECT_EQ(utf8ToCp437(lower), lower);
}

TEST(CodePage, EveryByteSurvivesTheRoundTrip) {
  const std::string bytes = allBytes(0x00, 0xFF);
  EXPECT_EQ(utf8ToCp437(cp437ToUtf8(bytes)), bytes);
}

TEST(CodePage, BoxLinesOfTheHeaders) {
  EXPECT_EQ(cp437ToUtf8("\xD5\xCD\xD1\xB8 \xAE" "OFFLINE\xAF \xC3\xC4\xB4"), "╒═╤╕ «OFFLINE» ├─┤");
  EXPECT_EQ(utf8ToCp437("│ Café ▒▓ ╘╧╛ ╞╡ ┬"), "\xB3 Caf\x82 \xB1\xB2 \xD4\xCF\xBE \xC6\xB5 \xC2");
}

TEST(CodePage, CharactersWithoutAByteGiveNothing) {
  const std::string cases[] = {"€", "Board ™", "ő", "😀", "☺" /* shown for 0x01, but not taken */};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(utf8ToCp437(text).has_value());
  }
}

TEST(Utf8, WellFormedOnly) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ASCII\0"s, true},
      {"\xC2\x80", true},                    // U+0080, the smallest two-byte form
      {"\xDF\xBF", true},
      {"\xE0\xA0\x80", true},                // U+0800
      {"\xED\x9F\xBF", true},                // U+D7FF, just below the surrogates
      {"\xEE\x80\x80", true},                // U+E000, just above them
      {"\xEF\xBF\xBF", true},
      {"\xF0\x90\x80\x80", true},            // U+10000
      {"\xF4\x8F\xBF\xBF", true},            // U+10FFFF
      {"\xC0\x80", false},                   // overlong NUL
      {"\xC1\xBF", false},                   // overlong
      {"\xE0\x9F\xBF", false},               // overlong three-byte
      {"\xF0\x8F\xBF\xBF", false},           // overlong four-byte
      {"\xED\xA0\x80", false},               // surrogate D800
      {"\xED\xBF\xBF", false},               // surrogate DFFF
      {"\xF4\x90\x80\x80", false},           // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"\x80", false},                       // continuation without a lead
      {"a\xC3", false},                      // cut short at the end
      {"\xE2\x94", false},
      {"\xC3(", false},                      // lead followed by a non-continuation
      {"\xE2\x94\xC0", false},
      {"\x84", false},                       // a lone code page byte, as a settings value may hold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    if (!c.valid) {
      EXPECT_FALSE(utf8ToCp437(c.bytes).has_value());
    }
  }
}

}  // namespace
}  // namespace ordeline
