// An area whose directory is longer than a DOS command line: its listings
// are made in memory, so it is maintained as any other.

#include <gtest/gtest.h>

#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

TEST(LongDirectory, AreaPastTheCommandLineLengthIsRestoredAndCompared) {
  Board board;
  // Only an area list file holds a directory this long; a forum record's
  // field holds 30 characters.
  DeepFolder deep = deepFolder("FILES", "FILES\\");
  const std::string& folder = deep.host;
  const std::string& directory = deep.dos;
  ASSERT_GE(directory.size(), 130u);
  board.forums({forumRecord("Deep", "AREAS\\DEEP.ARE", "", "")});
  board.file("AREAS/DEEP.ARE", fileLines({"LISTS\\DEEP.LST,Deep," + directory}));
  datedFile(board, folder + "/BACK.ZIP", 1024, 1995, 3, 15);
  datedFile(board, folder + "/NEW.ZIP", 77, 1995, 3, 30);
  board.file(folder + "/OK.ZIP", "x");
  board.file("LISTS/DEEP.LST", fileLines({offlineEntry("BACK.ZIP", "01-01-90", "its file is back"),
                                          entry("OK.ZIP", "1", "05-31-94", "listed")}));

  ASSERT_EQ(board.run({"/A", "/Q"}).status, 0);
  // The off-line entry is restored and counted on line; the unlisted file
  // is added.
  EXPECT_EQ(board.read("LISTS/DEEP.LST"),
            listHeader(board.setup, "", "Deep", false, 3, 0, 1024 + 77 + 1) +
                fileLines({entry("BACK.ZIP", "1024", "03-15-95", "its file is back"),
                           entry("NEW.ZIP", "77", "03-30-95", "").substr(0, 31),
                           entry("OK.ZIP", "1", "05-31-94", "listed")}));
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            reportHeader(board.setup, "FORUMS.DAT") +
                fileLines({"", areaLine("LISTS\\DEEP.LST", directory), note("BACK.ZIP was restored"),
                           note("NEW.ZIP is not in listing"),
                           note("NEW.ZIP was added to listing"), note("File was sorted")}));
}

}  // namespace
}  // namespace ordeline
