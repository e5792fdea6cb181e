// ContinuationMarker = yes: continuation lines carry "|" in column 32, for
// board programs that need it, and every piece still reads back the same.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

TEST(ContinuationMarker, LinesCarryTheMarkerAndASecondRunChangesOnlyTheDate) {
  Board board;
  generalForum(board, {"A.ZIP", "B.ZIP"});
  board.file("ORDELINE.CFG", "ContinuationMarker = YES\r\n");
  const std::string pad31(31, ' ');
  const std::string newEntry = entry("A.ZIP", "1", "03-20-95", "new this month");
  // The pieces in both layouts: plain, empty, one that begins with "|",
  // and one written with the marker already.
  board.file("LISTS/GEN.LST", fileLines({entry("B.ZIP", "2", "05-31-94", "old"), newEntry, "   first", "   |",
                                         pad33 + "|| art |", pad31 + "| marked", pad33 + "last  "}));
  const std::vector<std::string> marked = {newEntry,           pad31 + "| first",  pad31 + "|",
                                           pad31 + "| | art |", pad31 + "| marked", pad31 + "| last  ",
                                           entry("B.ZIP", "2", "05-31-94", "old")};

  ASSERT_EQ(board.run().status, 0);
  std::string first = board.read("LISTS/GEN.LST");
  EXPECT_EQ(listBody(first), marked);
  // The new-files list takes the lines as the list holds them.
  EXPECT_NE(board.read("NEWFILES.DAT").find(fileLines(std::vector<std::string>(marked.begin(), marked.end() - 1))),
            std::string::npos);

  board.setup.now.hour = 11;
  ASSERT_EQ(board.run().status, 0);
  std::string second = board.read("LISTS/GEN.LST");
  EXPECT_NE(second, first);
  EXPECT_EQ(withoutDateLine(second), withoutDateLine(first));

  // Without the setting the same pieces come back in the plain layout.
  board.file("ORDELINE.CFG", "ContinuationMarker = no\r\n");
  ASSERT_EQ(board.run().status, 0);
  EXPECT_EQ(listBody(board.read("LISTS/GEN.LST")),
            (std::vector<std::string>{newEntry, pad33 + "first", pad33 + "|", pad33 + "|| art |", pad33 + "marked",
                                      pad33 + "last  ", entry("B.ZIP", "2", "05-31-94", "old")}));
}

}  // namespace
}  // namespace ordeline
