/*
 * Checks the byte-text helpers: numbers to text and back, trimming, upper case, ordering,
 * fixed-width fields and one-based pieces of a text. Most tests walk a table of inputs and
 * expected results, and SCOPED_TRACE names the row, since the rows of a table share the same
 * assertions. Texts are treated as bytes, so a table may hold NUL bytes and code page letters as
 * well as ASCII. Arguments or input a helper cannot accept must throw Failure, while positions
 * past the end just yield nothing. The tests share no state and can run in any order.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/failure.h"

namespace ordeline {
namespace {

using namespace std::string_literals;

TEST(NumberText, BlankOrMinusThenDigits) {
  struct Case {
    std::int32_t value;
    std::string text;
  };
  // The first column belongs to the sign: a blank from zero up, a minus below. The lowest value is
  // written as -2147483647 - 1 because 2147483648 by itself does not fit a 32-bit int.
  const Case cases[] = {
      {5, " 5"},
      {0, " 0"},
      {123456, " 123456"},
      {-5, "-5"},
      {10, " 10"},
      {2147483647, " 2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(numberText(c.value), c.text);
  }
}

TEST(ReadNumber, TakesTheLeadingNumber) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  // One sign may come before the digits, but it must touch them: "- 5" and "--5" give 0. Reading
  // stops at the first byte that is no digit, so "12-3" gives 12, and a text without a leading
  // number gives 0 instead of failing.
  const Case cases[] = {
      {"   12345  5", 12345},
      {"12,345", 12},
      {"12.5", 12},
      {"abc", 0},
      {"-0", 0},
      {" -17x", -17},
      {"- 5", 0},
      {"+", 0},
      {"+42", 42},
      {"", 0},
      {"\t\n 7", 7},
      {"\r7", 0},          // a CR is not skipped
      {"0007", 7},
      {"--5", 0},
      {"12-3", 12},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"00000000000000000000001", 1},  // leading zeros never overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text: [" + c.text + "]");
    EXPECT_EQ(readNumber(c.text), c.value);
  }
}

TEST(ReadNumber, FailsOutsideThirtyTwoBits) {
  // 2147483648 and -2147483649 lie one step outside the range. 4294967296 is 2 to the 32nd, which
  // would turn into 0 if it were simply cut to 32 bits, and the thirty digits overflow even a
  // 64-bit sum.
  const std::string cases[] = {"99999999999", "2147483648", "-2147483649", " +4294967296",
                               "123456789012345678901234567890"};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(readNumber(text), Failure);
  }
}

TEST(Trim, RemovesOnlyBlanks) {
  struct Case {
    std::string text, left, right, both;
  };
  // Tabs and NUL bytes are no blanks and stay. The NUL row needs the s suffix: a plain literal
  // would end at its first NUL when it becomes a std::string.
  const Case cases[] = {
      {"  ab c  ", "ab c  ", "  ab c", "ab c"},
      {"", "", "", ""},
      {"    ", "", "", ""},
      {"\tx\t", "\tx\t", "\tx\t", "\tx\t"},
      {" \0x\0 "s, "\0x\0 "s, " \0x\0"s, "\0x\0"s},
      {"x", "x", "x", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text: [" + c.text + "]");
    EXPECT_EQ(trimLeft(c.text), c.left);
    EXPECT_EQ(trimRight(c.text), c.right);
    EXPECT_EQ(trim(c.text), c.both);
  }
}

TEST(UpperText, PathWithCodePageLetter) {
  EXPECT_EQ(upperText("c:\\files\\\x84"), "C:\\FILES\\\x8E");
  EXPECT_EQ(upperText(""), "");
  // NUL and other bytes keep their places: the length never changes.
  EXPECT_EQ(upperText("a\0b"s), "A\0B"s);
}

TEST(UpperByte, FollowsTheCodePageTable) {
  // Each pair is a byte and its upper case. Three lead back into ASCII: 0xA6 to A (0x41), 0x98 to
  // Y (0x59) and 0xA7 to O (0x4F).
  const std::vector<std::pair<unsigned char, unsigned char>> pairs = {
      {0x81, 0x9A}, {0x89, 0xD3}, {0x95, 0xE3}, {0xA3, 0xE9}, {0x82, 0x90}, {0x8A, 0xD4},
      {0x96, 0xEA}, {0xA4, 0xA5}, {0x83, 0xB6}, {0x8B, 0xD8}, {0x97, 0xEB}, {0xA6, 0x41},
      {0x84, 0x8E}, {0x8C, 0xD7}, {0x98, 0x59}, {0xA7, 0x4F}, {0x85, 0xB7}, {0x8D, 0xDE},
      {0x9B, 0x9D}, {0xC6, 0xC7}, {0x86, 0x8F}, {0x91, 0x92}, {0xA0, 0xB5}, {0xE4, 0xE5},
      {0x87, 0x80}, {0x93, 0xE2}, {0xA1, 0xD6}, {0xE7, 0xE8}, {0x88, 0xD2}, {0x94, 0x99},
      {0xA2, 0xE0}, {0xEC, 0xED},
  };
  // Built in layers: every byte starts as itself, then a to z move down by 0x20 (0x61 to 0x41),
  // then the pairs overwrite their own entries.
  int expected[256];
  for (int byte = 0; byte < 256; ++byte) expected[byte] = byte;
  for (int byte = 'a'; byte <= 'z'; ++byte) expected[byte] = byte - 0x20;
  for (const auto& [from, to] : pairs) expected[from] = to;
  // Every byte, so that an entry too many is caught as well as one missing.
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(upperByte(static_cast<unsigned char>(byte)), expected[byte]);
  }
  // The results are upper case already.
  for (const auto& [from, to] : pairs) EXPECT_EQ(upperByte(to), to);
}

TEST(CompareText, UnsignedBytesAndPrefixFirst) {
  struct Case {
    std::string smaller, larger;
  };
  // "z" before "\x80" fails if bytes are compared as signed char, where 0x80 is -128. "ZIP" comes
  // before "abc" because 0x5A is less than 0x61, and "FILE " is not equal to "FILE": trailing
  // blanks count.
  const Case cases[] = {
      {"ABC", "ABCD"},
      {"ABCD", "ABD"},
      {"ZIP", "abc"},
      {"", "\0"s},
      {"z", "\x80"},
      {"\x7F", "\xFF"},
      {"A\0"s, "A\x01"},
      {"FILE", "FILE "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.smaller + " < " + c.larger);
    // Only the sign of the result is relied on, not its size. Both directions are tested, so a
    // comparison that ignores the order of its arguments fails.
    EXPECT_LT(compareText(c.smaller, c.larger), 0);
    EXPECT_GT(compareText(c.larger, c.smaller), 0);
    EXPECT_TRUE(textLess(c.smaller, c.larger));
    EXPECT_FALSE(textLess(c.larger, c.smaller));
  }
  EXPECT_EQ(compareText("", ""), 0);
  EXPECT_EQ(compareText("a\xE9\0"s, "a\xE9\0"s), 0);
  EXPECT_NE(compareText("abc", "ABC"), 0);
}

TEST(FitField, CutsOrPads) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string field;
  };
  const Case cases[] = {
      {"ABC", 5, "ABC  "}, {"ABC", 2, "AB"}, {"ABC", 3, "ABC"}, {"ABC", 0, ""}, {"", 3, "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
    EXPECT_EQ(fitField(c.text, c.width), c.field);
  }
}

TEST(FormatFields, AreaLineFormat) {
  // The backslashes count towards the width: 29 blanks between two of them make a field of 31. The
  // line is then 1 + 31 + 2 + 31 = 65 bytes.
  const std::string field = "\\" + std::string(29, ' ') + "\\";
  const std::string format = " " + field + "  " + field;
  const std::string line = formatFields(format, {"C:\\BBS\\UPLOADS.LST", "C:\\BBS\\UPLOADS\\"});
  EXPECT_EQ(line.size(), 65u);
  EXPECT_EQ(line, " " + fitField("C:\\BBS\\UPLOADS.LST", 31) + "  " + fitField("C:\\BBS\\UPLOADS\\", 31));

  // 40 bytes are cut to 31 and fill indexes 1 to 31. The two blanks at 32 and 33 stay, so a long
  // path cannot push the second field from its column.
  const std::string longPath(40, 'P');
  const std::string cut = formatFields(format, {longPath, "D"});
  EXPECT_EQ(cut.size(), 65u);
  EXPECT_EQ(cut.substr(1, 31), std::string(31, 'P'));
  EXPECT_EQ(cut.substr(32, 2), "  ");
  EXPECT_EQ(cut[34], 'D');  // column 35

  // The separator is three bytes here, which makes 1 + 31 + 3 + 31 = 66. The bar sits at index 1 +
  // 31 + 1 = 33.
  const std::string row = formatFields(" " + field + " \xB3 " + field, {"A", "B"});
  EXPECT_EQ(row.size(), 66u);
  EXPECT_EQ(row[33], '\xB3');  // column 34
  EXPECT_EQ(row[35], 'B');     // column 36
}

TEST(FormatFields, FieldsAndOrdinaryBackslashes) {
  struct Case {
    std::string format;
    std::vector<std::string> texts;
    std::string line;
  };
  const Case cases[] = {
      {"\\\\", {"ABC"}, "AB"},                       // no blanks: 2 wide
      {"[\\ \\]", {"X"}, "[X  ]"},
      {"a\\b", {}, "a\\b"},                          // lone backslash is copied
      {"\\x\\ \\!", {"Q"}, "\\xQ  !"},               // the first backslash starts no field
      {"\\ ", {}, "\\ "},                            // unclosed field is copied
      {"-\\ \\-\\ \\-", {"1", "2"}, "-1  -2  -"},
      {"-\\ \\-\\ \\-", {"1"}, "-1  -"},              // out of texts: stops at the next field
      {"\\  \\", {""}, "    "},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("format: [" + c.format + "]");
    std::string line;
    // The lists are spelt out by count, and default passes two texts. A row with three would
    // silently lose its last one, so it needs a case of its own.
    switch (c.texts.size()) {
      case 0: line = formatFields(c.format, {}); break;
      case 1: line = formatFields(c.format, {c.texts[0]}); break;
      default: line = formatFields(c.format, {c.texts[0], c.texts[1]}); break;
    }
    EXPECT_EQ(line, c.line);
  }
}

TEST(FormatFields, MoreTextsThanFieldsFails) {
  // A text left over is an error, unlike a field left over, which only ends the line early.
  EXPECT_THROW(formatFields("[\\ \\]", {"a", "b"}), Failure);
  EXPECT_THROW(formatFields("no fields", {"a"}), Failure);
}

TEST(TextParts, PositionsBeyondTheEndYieldNothing) {
  EXPECT_EQ(leftText("ABCDE", 2), "AB");
  EXPECT_EQ(leftText("ABC", 10), "ABC");
  EXPECT_EQ(leftText("ABC", 0), "");
  EXPECT_EQ(rightText("ABCDE", 2), "DE");
  EXPECT_EQ(rightText("ABC", 10), "ABC");
  EXPECT_EQ(rightText("ABC", 0), "");
  // Positions count from 1, so start 2 with count 3 takes B, C and D.
  EXPECT_EQ(midText("ABCDE", 2, 3), "BCD");
  EXPECT_EQ(midText("ABCDE", 4, 10), "DE");
  EXPECT_EQ(midText("ABCDE", 5, 1), "E");
  EXPECT_EQ(midText("ABCDE", 6, 1), "");
  EXPECT_EQ(midText("ABCDE", 100, 1), "");
  EXPECT_EQ(midText("ABCDE", 2, 0), "");
  EXPECT_EQ(midText("ABCDE", 3), "CDE");
  EXPECT_EQ(midText("ABCDE", 1), "ABCDE");
  EXPECT_EQ(midText("ABCDE", 6), "");
  EXPECT_EQ(midText("", 1), "");
}

TEST(TextParts, NegativeCountOrStartBelowOneFails) {
  EXPECT_THROW(leftText("ABC", -1), Failure);
  EXPECT_THROW(rightText("ABC", -1), Failure);
  EXPECT_THROW(midText("ABC", 0, 1), Failure);
  EXPECT_THROW(midText("ABC", -3, 1), Failure);
  EXPECT_THROW(midText("ABC", 1, -1), Failure);
  EXPECT_THROW(midText("ABC", 0), Failure);
  // Even where nothing would be taken.
  EXPECT_THROW(midText("", 0), Failure);
  // Start 9 lies past the end and would yield nothing, yet the negative count still has to fail.
  EXPECT_THROW(midText("ABC", 9, -1), Failure);
}

TEST(FindText, FirstOccurrenceOrZero) {
  struct Case {
    std::string text, piece;
    long start;
    long position;
  };
  // The position is counted from the beginning of the text, not from the start of the search:
  // looking for "BC" in "ABCABC" from 3 gives 5.
  const Case cases[] = {
      {"ABCABC", "BC", 1, 2},
      {"ABCABC", "BC", 2, 2},
      {"ABCABC", "BC", 3, 5},
      {"ABCABC", "BC", 6, 0},
      {"ABCABC", "X", 1, 0},
      {"ABC", "ABCD", 1, 0},
      {"", "A", 1, 0},
      {"", "", 1, 0},       // an empty text never finds anything
      {"ABC", "", 1, 1},    // the empty piece is found where the search starts
      {"ABC", "", 3, 3},
      {"ABC", "", 4, 0},    // beyond the end
      {"ABC", "C", 4, 0},
      {"ABC", "A", 99, 0},
      {"abc", "ABC", 1, 0}, // case counts
      {"x\0y"s, "\0"s, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.piece + "] in [" + c.text + "] from " + std::to_string(c.start));
    EXPECT_EQ(findText(c.text, c.piece, c.start), c.position);
  }
  // Without a start the search begins at 1.
  EXPECT_EQ(findText("OFFLINE", "LINE"), 4);
}

TEST(FindText, StartBelowOneFails) {
  EXPECT_THROW(findText("ABC", "A", 0), Failure);
  // An empty text finds nothing from a valid start, but a start below 1 must fail even there.
  EXPECT_THROW(findText("", "", -1), Failure);
}

}  // namespace
}  // namespace ordeline
