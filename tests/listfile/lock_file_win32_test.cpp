// Windows' board lock is a file in the board home: like _1.2 it is the
// run's own, never listed, added or noted, while a file of that name in
// another folder is a file like any other.

#ifdef _WIN32

#include <gtest/gtest.h>

#include <string>

#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(LockFileWin32, TheBoardHomesLockFileIsNoFileOfAnyArea) {
  Board board;
  board.forums({forumRecord("Here", "", ".", "here.lst"), forumRecord("Sub", "", "SUB", "SUB\\SUB.LST")});
  board.file("here.lst", "");
  board.file("SUB/SUB.LST", "");
  board.file("SUB/ORDELINE.LCK", "another board's");
  ASSERT_EQ(board.run({"/A", "/Q"}).status, 0);
  EXPECT_TRUE(board.exists("ORDELINE.LCK"));  // left in place for the next run
  std::string here = board.read("here.lst");
  EXPECT_NE(here.find("\r\n" + fitField("FORUMS.DAT", 13)), std::string::npos);
  EXPECT_EQ(here.find("ORDELINE.LCK"), std::string::npos);
  EXPECT_NE(board.read("SUB/SUB.LST").find("\r\n" + fitField("ORDELINE.LCK", 13)), std::string::npos);
  std::string report = board.read("ORDELINE.TXT");
  EXPECT_EQ(countOf(report, "ORDELINE.LCK is not in listing"), 1u);
  EXPECT_EQ(countOf(report, "ORDELINE.LCK was added to listing"), 1u);
}

}  // namespace
}  // namespace ordeline

#endif
