// Lists that other boards' tools wrote or touched: continuation lines that
// lead with a tab or a "|" or "+" in column 1, a sysop's comment lines
// between the entries, and entries appended after a DOS program's Ctrl-Z.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

// B.ZIP and A.ZIP are in the directory, C.ZIP is gone.
const std::vector<std::string> dialectList = {
    "*** Files of another board ***",  // header: not counted
    entry("B.ZIP", "10", "05-31-94", "Bee"),
    "\tby a tab",
    "\t   a tab and blanks",
    "| by a bar",
    "|",
    "+ by a plus",
    "+",
    "|=====|",  // art, not a marker: dropped
    entry("C.ZIP", "30", "05-31-94", "Gone"),
    "\tC by a tab",
    "| C by a bar",
    "+ C by a plus",
    entry("A.ZIP", "20", "05-31-94", "Ay"),
    "+-----+",  // dropped too
};

// B.ZIP's six continuation lines as a run writes them back: the tab, bar or plus gives way to
// pad33, and blanks after the tab go with it. A bare "|" and a bare "+" both come back as "|"
// behind pad33.
const std::vector<std::string> bodyOfB = {entry("B.ZIP", "10", "05-31-94", "Bee"), pad33 + "by a tab",
                                          pad33 + "a tab and blanks", pad33 + "by a bar", pad33 + "|",
                                          pad33 + "by a plus", pad33 + "|"};

// Takes the first list by value and appends to that copy, so bodyOfB and the other shared
// constants stay unchanged. The result can be the first argument of another call, which is how
// three parts are put together below.
std::vector<std::string> joined(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// Sorting moves an entry together with its continuation lines: A.ZIP stands last in dialectList
// and comes out first, while B.ZIP keeps its six lines. C.ZIP's three lines stay under it when it
// is kept and leave with it under /D.
TEST(OtherDialects, TabBarAndPlusLinesStayWithTheirEntryAndGoWithItUnderD) {
  struct Case {
    const char* name;
    std::vector<std::string> switches;
    // Includes the off-line entries: 3 with C.ZIP kept, 1 of them off-line, and 2 with none
    // off-line after /D.
    int files;
    int offline;
    std::vector<std::string> body;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"kept",
       {"/Q"},
       3,
       1,
       joined(joined({entry("A.ZIP", "20", "05-31-94", "Ay")}, bodyOfB),
              {offlineEntry("C.ZIP", "05-31-94", "Gone"), pad33 + "C by a tab", pad33 + "C by a bar",
               pad33 + "C by a plus"}),
       {"C.ZIP marked as \xAEOFFLINE\xAF", "2 lines that are not entries were dropped", "File was sorted"}},
      {"deleted with /D",
       {"/D", "/Q"},
       2,
       0,
       joined({entry("A.ZIP", "20", "05-31-94", "Ay")}, bodyOfB),
       {"C.ZIP was deleted from list", "2 lines that are not entries were dropped", "File was sorted"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    generalForum(board, {"A.ZIP", "B.ZIP"});
    board.file("LISTS/GEN.LST", fileLines(dialectList));
    ASSERT_EQ(board.run(c.switches).status, 0);
    const std::string body = fileLines(c.body);
    // The 30 bytes are B.ZIP's 10 plus A.ZIP's 20. C.ZIP also has a size of 30 in the old list,
    // but that is not added, whether it is off-line or deleted.
    EXPECT_EQ(board.read("LISTS/GEN.LST"), listHeader(board.setup, "", "General", true, c.files, c.offline, 30) + body);
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, c.notes));

    // Written in our own layout, the list reads back as it is: only the
    // date line moves on, and nothing more is dropped.
    board.setup.now.hour = 11;
    ASSERT_EQ(board.run(c.switches).status, 0);
    EXPECT_EQ(board.read("LISTS/GEN.LST"), listHeader(board.setup, "", "General", true, c.files, c.offline, 30) + body);
    // C.ZIP is already marked or already gone by now, so its note does not come a second time.
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"File was sorted"}));
  }
}

TEST(OtherDialects, LinesThatReadingDropsAreCountedInOneNoteWhenTheListIsRewritten) {
  const std::string a = entry("A.ZIP", "1", "05-31-94", "Ay");
  const std::string b = entry("B.ZIP", "2", "05-31-94", "Bee");
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* settings;
    // False where the list must keep its old bytes, the comment line included.
    bool rewritten;
    std::vector<std::string> notes;
  } cases[] = {
      {"two comments", {a, "; uploaded by the sysop", "* checked for viruses", b}, "", true,
       {"2 lines that are not entries were dropped", "File was sorted"}},
      {"one comment", {a, "* checked for viruses", b}, "", true,
       {"1 line that is not an entry was dropped", "File was sorted"}},
      {"header, empty and blank lines are not counted", {"; the header", "* of another tool", a, "", "    ", b}, "",
       true, {"File was sorted"}},
      {"a list left as it is gets no note", {a, "; a comment", b}, "EntryLimit = 2\n", false,
       {"LISTS\\GEN.LST Is Too Large To Process"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    generalForum(board, {"A.ZIP", "B.ZIP"});
    board.file("ORDELINE.CFG", c.settings);
    board.file("LISTS/GEN.LST", fileLines(c.lines));
    // The exit status is not checked here, so this test does not settle which status a list that
    // is too large gives.
    board.run({"/Q"});
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, c.notes));
    // A rewritten list holds 2 files, none off-line, and 1 + 2 = 3 bytes.
    EXPECT_EQ(board.read("LISTS/GEN.LST"), c.rewritten ? listHeader(board.setup, "", "General", true, 2, 0, 3) +
                                                             fileLines({a, b})
                                                       : fileLines(c.lines));
  }
}

TEST(OtherDialects, EntriesAfterAMidFileCtrlZAreKept) {
  const std::string a = entry("A.ZIP", "1", "05-31-94", "Ay");
  const std::string b = entry("B.ZIP", "2", "05-31-94", "Bee");
  const std::string c = entry("C.ZIP", "4", "05-31-94", "Sea");
  struct Case {
    const char* name;
    // Raw bytes instead of fileLines, because the cases mix CR LF with bare LF and put Ctrl-Z
    // inside the text. "\x1a" has to stay a literal of its own: with "C.ZIP" written straight
    // after it, the C would be read as another hex digit.
    std::string bytes;
  } cases[] = {
      {"appended by a Unix tool after the Ctrl-Z", a + "\r\n\x1a" + c + "\n   more about C\n" + b + "\n"},
      {"a Ctrl-Z inside a line ends it", a + "\x1a" + c + "\r\n   more about C\r\n" + b + "\r\n"},
      {"a last Ctrl-Z followed by line ends, NULs and blanks only",
       a + "\r\n" + c + "\r\n   more about C\r\n" + b + "\r\n\x1a\r\n" + std::string(3, '\0') + "  \r\n\x1a"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Board board;
    generalForum(board, {"A.ZIP", "B.ZIP", "C.ZIP"});
    board.file("LISTS/GEN.LST", k.bytes);
    ASSERT_EQ(board.run({"/Q"}).status, 0);
    // C.ZIP comes before B.ZIP in the input and after it here, with its continuation line still
    // below it. The sizes 1, 2 and 4 add up to 7, and losing any one entry would give a different
    // sum.
    EXPECT_EQ(board.read("LISTS/GEN.LST"),
              listHeader(board.setup, "", "General", true, 3, 0, 7) + fileLines({a, b, c, pad33 + "more about C"}));
    // No note of dropped lines: neither the Ctrl-Z nor the blanks and NULs after the last one
    // count as a line.
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"File was sorted"}));
  }
}

}  // namespace
}  // namespace ordeline
