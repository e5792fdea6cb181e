// Entries sort in DOS order: by file name with the ASCII letters taken as
// capitals, then by the rest, then by all bytes. Lists whose names hold no
// small letter keep the byte order of their whole texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listfile/list_writer.h"
#include "text/sort_keys.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

const std::string sep(1, continuationSeparator);

// The texts (entry line, then continuation pieces after each separator)
// as sortEntries leaves them.
std::vector<std::string> sortedBySortEntries(const std::vector<std::string>& texts) {
  AreaState state;
  for (const std::string& text : texts) {
    std::size_t cut = text.find(continuationSeparator);
    addEntry(state.entries, text.substr(0, cut));
    while (cut != std::string::npos) {
      std::size_t next = text.find(continuationSeparator, cut + 1);
      appendContinuation(state.entries, text.substr(cut + 1, next == std::string::npos ? next : next - cut - 1));
      cut = next;
    }
    ++state.entryCount;
  }
  sortEntries(state);
  std::vector<std::string> sorted;
  for (int k = 1; k <= state.entryCount; ++k) sorted.emplace_back(entryAt(state.entries, static_cast<std::size_t>(k)));
  return sorted;
}

std::vector<std::string> byteSorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Names and what may follow them, crossed and repeated: a list long enough
// to be sorted by radix, with many texts that share their first eight bytes.
std::vector<std::string> crossed(const std::vector<std::string>& names, std::size_t atLeast) {
  const std::vector<std::string> rests = {"",        " x",     " X",           "\tx",   "\x01",  " lower case",
                                          sep + "p", sep,      sep + sep + "x", "2",    " \x82", "  12  05-31-94  a"};
  std::vector<std::string> texts;
  while (texts.size() < atLeast) {
    for (const std::string& name : names) {
      for (const std::string& rest : rests) texts.push_back(name + rest);
    }
  }
  // Not in order to begin with.
  std::reverse(texts.begin() + static_cast<std::ptrdiff_t>(texts.size() / 3), texts.end());
  return texts;
}

TEST(DosOrder, ListsWithoutSmallLettersInTheirNamesKeepByteOrder) {
  const std::vector<std::vector<std::string>> cases = {
      // Duplicated names with descriptions in lower case.
      {"X.ZIP b", "X.ZIP a", "X.ZIP B", "X.ZIP", "X.ZIP" + sep + "a", "X.ZIP" + sep + "A", "X.ZIP\x01"},
      // Names sharing a prefix.
      {"A.ZIP2", "A.ZIP", "A.ZIP 1", "A", "AB", "A.ZIPX", "A.ZI", "A.ZIP" + sep + "z", "A " + std::string("b")},
      // A name followed by a tab: the tab is part of the name.
      {"AB\tx", "AB x", "AB", "AB\t", "AB\x01", "ABC", "AB" + sep, "AB\ty"},
      // Past the first eight bytes.
      {"LONGNAME.ZIP 2", "LONGNAME.ZIP\t1", "LONGNAME.ZI", "LONGNAME.ZIP", "LONGNAME.ZIP" + sep + sep,
       "LONGNAMES", "LONGNAME"},
      // Bytes from 0x80 and the other bytes that begin entries.
      {"\x82T.ZIP", "~A.ZIP", "!README", "4DOS.ZIP", "_X", "[A]", "@A", "Z.ZIP \x82", "Z.ZIP \xFF"},
  };
  for (const std::vector<std::string>& texts : cases) {
    SCOPED_TRACE(texts.front());
    EXPECT_EQ(sortedBySortEntries(texts), byteSorted(texts));
  }
  std::vector<std::string> many =
      crossed({"A", "AB", "A.ZIP", "A.ZIP2", "LONGNAME.ZIP", "LONGNAME.ZI", "Z", "4DOS.ZIP", "\x82T.ZIP"}, 1100);
  ASSERT_GE(many.size(), radixSortFrom);
  EXPECT_EQ(sortedBySortEntries(many), byteSorted(many));
}

TEST(DosOrder, NamesSortWithoutRegardToAsciiCaseThenByTheRest) {
  struct Case {
    std::vector<std::string> texts;
    std::vector<std::string> sorted;
  } cases[] = {
      {{"QUAKE.ZIP", "doom19s.zip", "DESCENT.ZIP"}, {"DESCENT.ZIP", "doom19s.zip", "QUAKE.ZIP"}},
      // The same name folded: by the rest first, then by all bytes.
      {{"doom.zip", "DOOM.ZIP", "doom.zip a", "DOOM.ZIP b", "Doom.Zip"},
       {"DOOM.ZIP", "Doom.Zip", "doom.zip", "doom.zip a", "DOOM.ZIP b"}},
      {{"X.ZIP z", "x.zip Z"}, {"x.zip Z", "X.ZIP z"}},
      // A shorter name goes on with its blank or its end.
      {{"a.zip2", "A.ZIP 1", "a.zip", "A.ZIP\tx"}, {"a.zip", "A.ZIP\tx", "A.ZIP 1", "a.zip2"}},
      {{"ab", "AB" + sep + "x", "AB\tx", "abc"}, {"ab", "AB" + sep + "x", "AB\tx", "abc"}},
      // Only ASCII letters fold; the rest of the text is not folded.
      {{"\x82T.ZIP", "\x90t.zip", "zz.zip", "[", "`", "{", "@"}, {"@", "zz.zip", "[", "`", "{", "\x82T.ZIP", "\x90t.zip"}},
      {{"longname.zip 2", "LONGNAME.ZIP 1", "longname.zi", "LONGNAME.ZIP a", "LONGNAME.ZIP A"},
       {"longname.zi", "LONGNAME.ZIP 1", "longname.zip 2", "LONGNAME.ZIP A", "LONGNAME.ZIP a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.front());
    EXPECT_EQ(sortedBySortEntries(c.texts), c.sorted);
  }
}

// The text with its name's small ASCII letters made capitals, written out.
std::string foldedName(const std::string& text) {
  std::size_t end = std::min(text.find(' '), text.find(continuationSeparator));
  std::string folded = text;
  for (std::size_t i = 0; i < std::min(end, text.size()); ++i) {
    if (folded[i] >= 'a' && folded[i] <= 'z') folded[i] = static_cast<char>(folded[i] - 'a' + 'A');
  }
  return folded;
}

TEST(DosOrder, ALongListSortedByRadixTakesTheSameOrder) {
  std::vector<std::string> many = crossed(
      {"a", "A", "ab", "Ab", "a.zip", "A.ZIP2", "longname.zip", "LongName.ZIP", "LONGNAME.zi", "z", "\x82t.zip"}, 1100);
  ASSERT_GE(many.size(), radixSortFrom);
  std::vector<std::string> expected = many;
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    std::string foldedA = foldedName(a), foldedB = foldedName(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
  });
  EXPECT_EQ(sortedBySortEntries(many), expected);
}

TEST(DosOrder, ARunSortsLowerCaseNamesAmongCapitals) {
  Board board;
  generalForum(board, {"QUAKE.ZIP", "doom19s.zip", "DESCENT.ZIP", "descent.txt"});
  std::vector<std::string> lines = {entry("QUAKE.ZIP", "1", "06-22-96", "Quake"),
                                    "doom19s.zip   2  12-10-94  Doom, the shareware",
                                    pad33 + "episode one",
                                    entry("DESCENT.ZIP", "3", "03-01-95", "Descent"),
                                    "descent.txt   4  03-01-95  the words to it"};
  board.file("LISTS/GEN.LST", fileLines(lines));
  ASSERT_EQ(board.run().status, 0);
  std::string first = board.read("LISTS/GEN.LST");
  EXPECT_EQ(listBody(first), (std::vector<std::string>{lines[4], lines[3], lines[1], lines[2], lines[0]}));
  board.setup.now.hour = 11;
  ASSERT_EQ(board.run().status, 0);
  std::string second = board.read("LISTS/GEN.LST");
  EXPECT_NE(second, first);
  EXPECT_EQ(withoutDateLine(second), withoutDateLine(first));
}

}  // namespace
}  // namespace ordeline
