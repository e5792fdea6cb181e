// /D over an area whose directory is not there: an outage, not a set of
// deleted files. Its entries are marked, never deleted, until it is back.

#include <gtest/gtest.h>

#include "report/status_report.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

// Builds the complete expected report for the one area: header, blank line, area line, the given
// notes in order, then the closing sort note, which callers leave out. Comparing against it also
// catches notes that should not be there.
std::string areaReport(const Board& board, const std::string& directory, const std::vector<std::string>& notes) {
  std::vector<std::string> lines = {"", areaLine("LISTS\\GEN.LST", directory)};
  for (const std::string& text : notes) lines.push_back(note(text));
  lines.push_back(note("File was sorted"));
  return reportHeader(board.setup, "FORUMS.DAT") + fileLines(lines);
}

// Skips the twelve header lines and returns the rest as raw text, line ends included, so it can be
// compared with fileLines directly. The list must already have been written by a run, since the
// twelve line breaks are taken for granted.
std::string listBody(const Board& board) {
  std::string list = board.read("LISTS/GEN.LST");
  std::size_t at = 0;
  for (int line = 0; line < 12; ++line) at = list.find("\r\n", at) + 2;
  return list.substr(at);
}

TEST(DirectoryOutage, DeleteSwitchMarksEveryEntryOfAnAreaWhoseDirectoryCannotBeOpened) {
  struct Case {
    const char* what;
    const char* uploadDir;  // as the forum holds it
    const char* shown;      // as the area holds it
    // Sets up the board so that the directory cannot be opened; the lambdas capture nothing and so
    // convert to plain function pointers.
    void (*prepare)(Board&);
  } cases[] = {
      {"missing directory", "UPLOADS\\gone", "UPLOADS\\gone\\", [](Board&) {}},
      {"a file in its place", "UPLOADS\\GEN", "UPLOADS\\GEN\\", [](Board& b) { b.file("UPLOADS/GEN", "a file"); }},
      {"unmapped drive", "e:\\FILES", "e:\\FILES\\", [](Board&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.forums({forumRecord("General", "", c.uploadDir, "LISTS\\GEN.LST")});
    c.prepare(board);
    const std::string a = entry("A.ZIP", "10", "05-31-94", "Ay"), b = entry("B.ZIP", "20", "05-31-94", "Bee");
    // Already marked before the first run, so it must come back unchanged and without a note of
    // its own.
    const std::string oldC = offlineEntry("C.ZIP", "05-31-94", "marked last night");
    board.file("LISTS/GEN.LST", fileLines({a, "   | more about A", b, oldC}));
    // Marking replaces the size but keeps the date, the description and the continuation line,
    // which moves to the description column.
    const std::string marked = fileLines({offlineEntry("A.ZIP", "05-31-94", "Ay"), pad33 + "more about A",
                                          offlineEntry("B.ZIP", "05-31-94", "Bee"), oldC});

    ASSERT_EQ(board.run({"/D", "/Q"}).status, 0);
    EXPECT_EQ(listBody(board), marked);
    EXPECT_EQ(board.read("ORDELINE.TXT"),
              areaReport(board, c.shown,
                         {std::string(c.shown) + " not found: nothing deleted", "A.ZIP marked as \xAEOFFLINE\xAF",
                          "B.ZIP marked as \xAEOFFLINE\xAF"}));

    // The second night of the outage: the entries are marked already, and
    // the note says again why nothing is deleted.
    ASSERT_EQ(board.run({"/D", "/Q"}).status, 0);
    EXPECT_EQ(listBody(board), marked);
    EXPECT_EQ(board.read("ORDELINE.TXT"),
              areaReport(board, c.shown, {std::string(c.shown) + " not found: nothing deleted"}));
  }
}

TEST(DirectoryOutage, WhenTheDirectoryIsBackPresentFilesAreRestoredAndOnlyTheRestDeleted) {
  Board board;
  board.forums({forumRecord("General", "", "UPLOADS\\GEN", "LISTS\\GEN.LST")});
  board.file("LISTS/GEN.LST", fileLines({entry("A.ZIP", "10", "05-31-94", "Ay"), entry("B.ZIP", "20", "05-31-94", "Bee")}));
  // UPLOADS\GEN has not been created yet, so this run sees an outage and marks both entries.
  ASSERT_EQ(board.run({"/D", "/Q"}).status, 0);
  ASSERT_EQ(listBody(board), fileLines({offlineEntry("A.ZIP", "05-31-94", "Ay"), offlineEntry("B.ZIP", "05-31-94", "Bee")}));

  // Putting the file there also brings the directory back, with B.ZIP still missing from it.
  datedFile(board, "UPLOADS/GEN/A.ZIP", 1024, 1995, 3, 15);
  ASSERT_EQ(board.run({"/D", "/Q"}).status, 0);
  // The restored entry takes size and date from the file, 1024 and 03-15-95 in place of 10 and
  // 05-31-94, and keeps its description. No note reports the restoring.
  EXPECT_EQ(listBody(board), fileLines({entry("A.ZIP", "1024", "03-15-95", "Ay")}));
  EXPECT_EQ(board.read("ORDELINE.TXT"), areaReport(board, "UPLOADS\\GEN\\", {"B.ZIP was deleted from list"}));
}

// The directory exists but holds no files, so /D deletes the entry at once instead of marking it,
// and the report has no line about a missing directory.
TEST(DirectoryOutage, AnEmptyDirectoryIsNoOutage) {
  Board board;
  generalForum(board, {});
  board.file("LISTS/GEN.LST", fileLines({entry("A.ZIP", "10", "05-31-94", "Ay")}));
  ASSERT_EQ(board.run({"/D", "/Q"}).status, 0);
  EXPECT_EQ(listBody(board), "");
  EXPECT_EQ(board.read("ORDELINE.TXT"), areaReport(board, "UPLOADS\\GEN\\", {"A.ZIP was deleted from list"}));
}

}  // namespace
}  // namespace ordeline
