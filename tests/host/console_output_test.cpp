// The characters a converting console is handed: UTF-8 where the bytes are
// well-formed, code page 437 byte by byte where they are not, and a
// sequence cut at a flush held back whole.

#include "host/console_output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ordeline {
namespace {

using namespace std::string_literals;

TEST(ConsoleCharacters, Utf8AndCodePage437Bytes) {
  struct Case {
    std::string bytes;
    std::u16string characters;
  };
  const Case cases[] = {
      {"", u""},
      {"C:\\FILES\\ ok\n", u"C:\\FILES\\ ok\n"},
      {"nul\0inside"s, u"nul\0inside"s},
      {"\xE2\x94\x82 \xC3\xBC" "ber", u"\u2502 \u00FCber"},              // a console line in UTF-8
      {"\xF0\x9F\x98\x80", u"\U0001F600"},                                // beyond 16 bits: a surrogate pair
      {"\x81" "BER.ZIP", u"\u00FC" "BER.ZIP"},                            // a DOS name in an error line
      {"\xDA\xC4\xC4", u"\u250C\u2500\u2500"},                            // no UTF-8 at all
      {"\xC4\xBF", u"\u013F"},                                          // well-formed UTF-8 wins
      {"\xC3\xBC\x81", u"\u00FC\u00FC"},                                  // both in one line
      {"\xC0\xAF \xED\xA0\x80", u"\u2514\u00BB \u03C6\u00E1\u00C7"},     // overlong, surrogate: byte by byte
      {"\xE2\x94", u"\u0393\u00F6"},                                      // cut short at the very end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(consoleCharacters(c.bytes), c.characters);
  }
}

TEST(WholeCharacters, HoldsBackOnlyASequenceCutAtTheEnd) {
  struct Case {
    std::string bytes;
    std::size_t whole;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xC3\xBC", 3},
      {"a\xC3", 1},
      {"a\xE2\x94", 1},
      {"a\xE2\x94\x82", 4},
      {"a\xF0\x9F\x98", 1},
      {"a\xF0\x9F\x98\x80", 5},
      {"a\x81", 2},      // a lone continuation: code page 437, not waited for
      {"a\xC0", 2},      // a byte that begins no sequence
      {"a\xF5\x80", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(wholeCharacters(c.bytes), c.whole);
  }
}

// A POSIX terminal, a file and a pipe take bytes: the stream keeps its
// buffer and its bytes. (On Windows the stream is taken for the standard
// stream it is said to be, which may be a console.)
#ifndef _WIN32
TEST(ConsoleOutput, AStreamOfNoConsoleKeepsItsBytes) {
  std::ostringstream out;
  std::streambuf* before = out.rdbuf();
  {
    ConsoleOutput output(out, StandardStream::output);
    EXPECT_FALSE(output.converts());
    out << "\xB3 \xC3\xBC";
  }
  EXPECT_EQ(out.rdbuf(), before);
  EXPECT_EQ(out.str(), "\xB3 \xC3\xBC");
}
#endif

}  // namespace
}  // namespace ordeline
