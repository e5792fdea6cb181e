// NEWFILES.DAT over whole runs at a fixed clock (31 March 1995, 10:20:30).

#include "listfile/new_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/host_files.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

// Builds the nine lines a list must begin with, for comparison byte for byte. The clock reading is
// part of the text, so it fits only runs at that moment. The ruled lines are 78 columns wide: 1 +
// 12 + 1 + 7 + 1 + 10 + 1 + 44 + 1 for those that mark the four columns.
std::string newFilesHeader(const std::string& boardName) {
  std::string eq76(76, '\xCD');
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
  return fileLines({
      "\xD5" + eq76 + "\xB8",
      "\xB3                              NEW FILES LISTING                             \xB3",
      centredBoxLine(boardName),
      "\xC3" + std::string(76, '\xC4') + "\xB4",
      "\xC3" + std::string(17, '\xC4') + "\xB4 Last updated on 03-31-1995 at 10:20:30 \xC3" + std::string(17, '\xC4') + "\xB4",
      "\xC3" + std::string(76, '\xC4') + "\xB4",
      "\xC6" + std::string(12, '\xCD') + "\xD1" + std::string(7, '\xCD') + "\xD1" + std::string(10, '\xCD') + "\xD1" +
          std::string(44, '\xCD') + "\xB5",
      "\xB3 File Name  \xB3 Size  \xB3   Date   \xB3 File Description            ORDELINE v.0.8 \xB3",
      "\xD4" + std::string(12, '\xCD') + "\xCF" + std::string(7, '\xCD') + "\xCF" + std::string(10, '\xCD') + "\xCF" +
          std::string(44, '\xCD') + "\xBE",
  });
#pragma GCC diagnostic pop
}

// The one entry is over a year older than the clock, so the area has nothing to show, and the
// exact comparison proves that not even its title line is written.
TEST(NewFiles, RunWithoutNewEntriesLeavesTheHeaderAlone) {
  Board board;
  board.file("ORDELINE.CFG", "BoardName = Harbour Light\n");
  generalForum(board, {"OLD.ZIP"});
  board.file("LISTS/GEN.LST", fileLines({entry("OLD.ZIP", "1", "01-01-94", "old")}));
  ASSERT_EQ(board.run().status, 0);
  EXPECT_EQ(board.read("NEWFILES.DAT"), newFilesHeader("Harbour Light"));
}

// The limit is inclusive: 31 March less thirty days is 1 March, so A.ZIP is in and B.ZIP, dated 28
// February, is out. There is no upper limit, so a date still to come counts as new.
TEST(NewFiles, ThirtyDaysBackAndLaterAreNew) {
  Board board;
  generalForum(board, {"A.ZIP", "B.ZIP", "C.ZIP", "E.ZIP"});
  board.file("LISTS/GEN.LST", fileLines({entry("A.ZIP", "1", "03-01-95", "thirty days back"),
                                         entry("B.ZIP", "1", "02-28-95", "thirty-one days back"),
                                         entry("C.ZIP", "1", "04-15-95", "in the future"), "  | and a second line",
                                         "  | and a third", offlineEntry("D.ZIP", "03-30-95", "off-line"),
                                         entry("E.ZIP", "1", " 3/31/95", "read in the country's order")}));
  // D.ZIP is missing and stays marked: its column 22 holds the marker's last byte.
  ASSERT_EQ(board.run().status, 0);
  // Second and third lines follow their entry with the "  | " marker replaced by pad33.
  EXPECT_EQ(board.read("NEWFILES.DAT"),
            newFilesHeader("") + fileLines({"", areaTitleLine("General"), entry("A.ZIP", "1", "03-01-95", "thirty days back"),
                                            entry("C.ZIP", "1", "04-15-95", "in the future"),
                                            pad33 + "and a second line", pad33 + "and a third",
                                            entry("E.ZIP", "1", " 3/31/95", "read in the country's order")}));
}

// With the clock in December 2026, year 26 must be read as 2026, since 1926 would drop NEW.ZIP.
// Year 96 must stay 1996: read as 2096 it would lie in the future and so be listed as new.
TEST(NewFiles, RecentTwoDigitYearsAreThisCentury) {
  Board board;
  board.setup.now = ClockReading{std::chrono::year{2026} / 12 / 20, 4, 0, 0, 0};
  generalForum(board, {"NEW.ZIP", "OLD.ZIP"});
  board.file("LISTS/GEN.LST",
             fileLines({entry("NEW.ZIP", "1", "12-15-26", "this month"), entry("OLD.ZIP", "1", "12-15-96", "long ago")}));
  ASSERT_EQ(board.run().status, 0);
  // The header here bears another date than newFilesHeader writes, so the entries are looked for
  // singly.
  std::string list = board.read("NEWFILES.DAT");
  EXPECT_NE(list.find(entry("NEW.ZIP", "1", "12-15-26", "this month")), std::string::npos);
  EXPECT_EQ(list.find("OLD.ZIP"), std::string::npos);
}

// Both entries are one day old, so only the directory can keep one out. The name is matched with
// its case: RESTRICTED gives nothing, not even an area title, while restricted is listed.
TEST(NewFiles, RestrictedDirectoriesGiveNothing) {
  Board board;
  board.forums({forumRecord("Secret", "", "UPLOADS\\RESTRICTED", "LISTS\\SECRET.LST"),
                forumRecord("Open", "", "UPLOADS\\restricted", "LISTS\\OPEN.LST")});
  board.file("UPLOADS/RESTRICTED/A.ZIP", "x");
  board.file("UPLOADS/restricted/B.ZIP", "x");
  board.file("LISTS/SECRET.LST", fileLines({entry("A.ZIP", "1", "03-30-95", "hidden")}));
  board.file("LISTS/OPEN.LST", fileLines({entry("B.ZIP", "1", "03-30-95", "shown")}));
  ASSERT_EQ(board.run().status, 0);
  EXPECT_EQ(board.read("NEWFILES.DAT"),
            newFilesHeader("") + fileLines({"", areaTitleLine("Open"), entry("B.ZIP", "1", "03-30-95", "shown")}));
}

TEST(NewFiles, AreaTitleLines) {
  // The line is 78 columns: 38 + 7 + 33 for "Games" and 38 + 6 + 34 for "ABCD", the right-hand run
  // taking up the difference.
  EXPECT_EQ(areaTitleLine("Games"), std::string(38, '\xB1') + " Games " + std::string(33, '\xB1'));
  EXPECT_EQ(areaTitleLine("ABCD"), std::string(38, '\xB1') + " ABCD " + std::string(34, '\xB1'));
  for (std::size_t length : {0u, 1u, 5u, 71u, 72u, 73u, 81u, 82u, 90u, 200u}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(areaTitleLine(std::string(length, 't')).size(), 78u);
  }
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
  // A title too long for the line is cut and loses both runs and the closing blank: 1 + 77 = 78.
  EXPECT_EQ(areaTitleLine(std::string(90, 't')), " " + std::string(77, 't'));
#pragma GCC diagnostic pop
}

// The list stays open from one area to the next, its lines written out
// once per area rather than once per line: they are in the file when the
// area ends, before the list is closed.
TEST(NewFiles, AnAreasLinesAreInTheFileWhenTheAreaEnds) {
  TempDir temp;
  DosPaths paths({}, testing::hostPathOf(temp.path()));
  ClockReading now;
  now.date = std::chrono::year_month_day{std::chrono::year{1995}, std::chrono::March, std::chrono::day{31}};
  NewFilesList list = makeNewFilesList(paths, "", fixedClock(now), CountrySettings{});
  writeHeader(list, "Board");
  // Read back before the first area begins; a header still held in memory would leave this short
  // and fail the next comparison.
  std::string header = readBytes(temp / "NEWFILES.DAT");

  beginArea(list, "Games");
  appendLine(list, "A.ZIP");
  appendLine(list, "B.ZIP");
  endAreaLines(list);
  std::string first = fileLines({"", areaTitleLine("Games"), "A.ZIP", "B.ZIP"});
  EXPECT_EQ(readBytes(temp / "NEWFILES.DAT"), header + first);

  beginArea(list, "Docs");
  appendLine(list, "C.TXT");
  endAreaLines(list);
  closeNewFiles(list);
  // The second area goes behind the first, with its own blank line before the title, and closing
  // adds nothing more.
  EXPECT_EQ(readBytes(temp / "NEWFILES.DAT"), header + first + fileLines({"", areaTitleLine("Docs"), "C.TXT"}));
}

}  // namespace
}  // namespace ordeline
