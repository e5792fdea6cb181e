#include "listfile/list_writer.h"

#include <gtest/gtest.h>

namespace ordeline {
namespace {

std::string box(char c, std::size_t n) { return std::string(n, c); }

TEST(ListWriter, HeaderBlockByteForByte) {
  ClockReading now{std::chrono::year{1995} / 3 / 31, 23, 59, 59, 50};
  std::vector<std::string> header = buildHeaderBlock("Harbour", "GENERAL", true, 12, 2, 123456, now);
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
  std::vector<std::string> expected = {
      "\xD5" + box('\xCD', 76) + "\xB8",
      "\xB3" + box(' ', 35) + "Harbour" + box(' ', 34) + "\xB3",
      "\xB3" + box(' ', 31) + "GENERAL UPLOADS" + box(' ', 30) + "\xB3",
      "\xC3" + box('\xC4', 76) + "\xB4",
      "\xC3" + box('\xC4', 17) + "\xB4 Last updated on 03-31-1995 at 00:00:00 \xC3" + box('\xC4', 17) + "\xB4",
      "\xC3" + box('\xC4', 76) + "\xB4",
      "\xB3                            On-line           Off-line                      \xB3",
      "\xB3   Number of Files :             10                  2                      \xB3",
      "\xB3   Number of Bytes :         123456                                         \xB3",
      "\xC6" + box('\xCD', 12) + "\xD1" + box('\xCD', 7) + "\xD1" + box('\xCD', 10) + "\xD1" + box('\xCD', 44) + "\xB5",
      "\xB3 File Name  \xB3 Size  \xB3   Date   \xB3 File Description            ORDELINE v.0.8 \xB3",
      "\xD4" + box('\xCD', 12) + "\xCF" + box('\xCD', 7) + "\xCF" + box('\xCD', 10) + "\xCF" + box('\xCD', 44) + "\xBE",
  };
#pragma GCC diagnostic pop
  ASSERT_EQ(header.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(header[i], expected[i]);
    EXPECT_EQ(header[i].size(), 78u);
  }
}

TEST(ListWriter, CountsInTheirColumns) {
  ClockReading now{std::chrono::year{2026} / 1 / 2, 3, 4, 5, 0};
  std::vector<std::string> empty = buildHeaderBlock("", "", false, 0, 0, 0, now);
  EXPECT_EQ(empty[7].substr(31, 5), "    0");
  EXPECT_EQ(empty[7].substr(50, 5), "    0");
  EXPECT_EQ(empty[8].substr(21, 15), std::string(14, ' ') + "0");
  // Figures too wide for their field keep their last characters; negatives keep the sign.
  std::vector<std::string> wide = buildHeaderBlock("", "", false, 123456, 0, -42, now);
  EXPECT_EQ(wide[7].substr(31, 5), "23456");
  EXPECT_EQ(wide[8].substr(21, 15), std::string(12, ' ') + "-42");
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
  EXPECT_EQ(wide[2], "\xB3" + std::string(76, ' ') + "\xB3");  // no suffix without uploads
#pragma GCC diagnostic pop
}

TEST(ListWriter, CentringByLength) {
  struct Case {
    std::string text;
    std::size_t left, right;  // blanks on each side
  } cases[] = {{"", 38, 38}, {"AB", 37, 37}, {"ABCDEFG", 35, 34}, {std::string(76, 'x'), 0, 0},
               {std::string(75, 'x'), 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
    EXPECT_EQ(centredBoxLine(c.text), "\xB3" + std::string(c.left, ' ') + c.text + std::string(c.right, ' ') + "\xB3");
#pragma GCC diagnostic pop
  }
  std::string name77 = std::string(76, 'a') + "Z";
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
  EXPECT_EQ(centredBoxLine(name77), "\xB3" + std::string(76, 'a') + "\xB3");
#pragma GCC diagnostic pop
  // Longer titles than the box can centre keep their first 76 characters.
  std::string title90(90, 't');
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
  EXPECT_EQ(centredBoxLine(title90), "\xB3" + std::string(76, 't') + "\xB3");
#pragma GCC diagnostic pop
}

TEST(ListWriter, FitTo78AndRightJustify) {
  EXPECT_EQ(fitTo78(std::string(77, 'a') + "bc"), std::string(77, 'a') + "c");
  EXPECT_EQ(fitTo78(std::string(78, 'a')), std::string(78, 'a'));
  EXPECT_EQ(rightJustify(7, 5), "    7");
  EXPECT_EQ(rightJustify(-7, 5), "   -7");
  EXPECT_EQ(rightJustify(1234567, 5), "34567");
}

TEST(ListWriter, SortsByWholeTextInByteOrder) {
  AreaState state;
  const std::string sep(1, continuationSeparator);
  // A piece boundary sorts below every byte, 0x01 of a line included; the
  // pieces are joined as reading joins them.
  std::vector<std::vector<std::string>> entries = {
      {"ZIP.ZIP"}, {"4DOS.ZIP"}, {"!README.TXT"}, {"AB.ZIP"}, {"A.ZIP"}, {"X.ZIP", "b"},
      {"X.ZIP", "a"}, {"X.ZIP\x01"}, {"X.ZIP z"}, {"X.ZIP Z"}, {"LONGER.ZIP 1", "", "x"}, {"LONGER.ZIP 1", "", ""}};
  // Slot 0, never written out, is no entry to sort: a text there that
  // sorts last stays first.
  const std::string slotZero = "slot zero stays";
  state.entries.text = slotZero;
  state.entries.spans[0] = {0, static_cast<std::uint32_t>(slotZero.size())};
  for (const std::vector<std::string>& pieces : entries) {
    addEntry(state.entries, pieces[0]);
    for (std::size_t i = 1; i < pieces.size(); ++i) appendContinuation(state.entries, pieces[i]);
    ++state.entryCount;
  }
  sortEntries(state);
  std::vector<std::string> sorted;
  for (int k = 0; k <= state.entryCount; ++k) sorted.emplace_back(entryAt(state.entries, static_cast<std::size_t>(k)));
  std::vector<std::string> expected = {slotZero, "!README.TXT", "4DOS.ZIP", "A.ZIP", "AB.ZIP",
                                       "LONGER.ZIP 1" + sep + sep, "LONGER.ZIP 1" + sep + sep + "x",
                                       "X.ZIP" + sep + "a", "X.ZIP" + sep + "b", "X.ZIP\x01", "X.ZIP Z", "X.ZIP z",
                                       "ZIP.ZIP"};
  EXPECT_EQ(sorted, expected);
}

TEST(ListWriter, EntryLinesSplitAtTheSeparator) {
  std::string pad(33, ' ');
  struct Case {
    std::vector<std::string> pieces;  // the entry line, then its continuation texts
    std::vector<std::string> lines;
  } cases[] = {
      {{"A.ZIP"}, {"A.ZIP"}},
      {{"A.ZIP", "one", "two"}, {"A.ZIP", pad + "one", pad + "two"}},
      // Empty pieces, and pieces that begin with "|", get a marker, so that
      // reading gives them back.
      {{"A.ZIP", "", "two"}, {"A.ZIP", pad + "|", pad + "two"}},
      {{"A.ZIP", "one", ""}, {"A.ZIP", pad + "one", pad + "|"}},
      {{"A.ZIP", ""}, {"A.ZIP", pad + "|"}},
      {{"A.ZIP", "| art |", "x\x01y"}, {"A.ZIP", pad + "|| art |", pad + "x\x01y"}},
  };
  for (const Case& c : cases) {
    std::string entry = c.pieces[0];
    for (std::size_t i = 1; i < c.pieces.size(); ++i) entry += continuationSeparator + c.pieces[i];
    SCOPED_TRACE(c.lines.size());
    EXPECT_EQ(entryLines(entry), c.lines);
  }
}

TEST(ListWriter, WithTheContinuationMarkerEveryPieceHasItInColumn32) {
  std::string pad(31, ' ');
  struct Case {
    std::vector<std::string> pieces;  // the entry line, then its continuation texts
    std::vector<std::string> lines;
  } cases[] = {
      {{"A.ZIP"}, {"A.ZIP"}},
      {{"A.ZIP", "one", "two"}, {"A.ZIP", pad + "| one", pad + "| two"}},
      {{"A.ZIP", "", "two", ""}, {"A.ZIP", pad + "|", pad + "| two", pad + "|"}},
      // A piece of its own "|": the one marker reading takes away is ours.
      {{"A.ZIP", "| art |", "|", "x\x01y  "}, {"A.ZIP", pad + "| | art |", pad + "| |", pad + "| x\x01y  "}},
  };
  for (const Case& c : cases) {
    std::string entry = c.pieces[0];
    for (std::size_t i = 1; i < c.pieces.size(); ++i) entry += continuationSeparator + c.pieces[i];
    SCOPED_TRACE(c.lines.size());
    std::vector<std::string> lines = entryLines(entry, true);
    EXPECT_EQ(lines, c.lines);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (!c.pieces[i].empty()) {
        EXPECT_EQ(lines[i].substr(33), c.pieces[i]);  // column 34 on
      }
    }
  }
}

}  // namespace
}  // namespace ordeline
