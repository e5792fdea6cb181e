// Entries in layouts other than the board's own go off-line for a night and
// come back: marking puts the marker after the name and restoring the size
// and date, and neither loses a byte of the description.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

const std::string marker = " \xAEOFFLINE\xAF";
const std::string list = "LISTS/GEN.LST";
const int dateLine = 4;  // "Last updated on ..." among the twelve header lines

std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::vector<std::string> entryLines(const Board& board) {
  std::vector<std::string> lines = linesOf(board.read(list));
  return std::vector<std::string>(lines.begin() + 12, lines.end());
}

// The next night's run, an hour on: the list changes in its date line only.
void expectSettled(Board& board) {
  std::vector<std::string> before = linesOf(board.read(list));
  ++board.setup.now.hour;
  ASSERT_EQ(board.run().status, 0);
  std::vector<std::string> after = linesOf(board.read(list));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_NE(after[dateLine], before[dateLine]);
  EXPECT_NE(after[dateLine].find("Last updated"), std::string::npos);
  after[dateLine] = before[dateLine];
  EXPECT_EQ(after, before);
  EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"File was sorted"}));
}

// The header's "Number of Files" and "Number of Bytes" lines.
std::string countsOf(const Board& board) {
  std::vector<std::string> lines = linesOf(board.read(list));
  return lines[7] + lines[8];
}

std::string counts(int online, int offline, int bytes) {
  return "\xB3   Number of Files :          " + rightJustify(online, 5) + std::string(14, ' ') +
         rightJustify(offline, 5) + std::string(22, ' ') + "\xB3" +
         "\xB3   Number of Bytes :" + rightJustify(bytes, 15) + std::string(41, ' ') + "\xB3";
}

TEST(OutageKeepsText, EntriesOfEveryLayoutGoOffLineForANightAndComeBackWhole) {
  const std::string blanks(11, ' ');             // columns 23 to 33 of a marked line
  const std::string fields = "       5  03-15-95";  // columns 14 to 31 of a restored one
  struct Case {
    std::string file;
    std::string line;
    std::string marked;
    std::string restored;
    bool noted;  // a line that holds OFFLINE already gets no note
  } cases[] = {
      {"TETRIS.ZIP", "TETRIS.ZIP  Tetris clone with colour, for EGA and VGA",
       "TETRIS.ZIP  " + marker + blanks + "Tetris clone with colour, for EGA and VGA",
       "TETRIS.ZIP   " + fields + "  Tetris clone with colour, for EGA and VGA", true},
      {"ADIR26.LBR", "ADIR26.LBR    B   10240  890106  Sorted alias list",
       "ADIR26.LBR  " + marker + blanks + "B   10240  890106  Sorted alias list",
       "ADIR26.LBR   " + fields + "  B   10240  890106  Sorted alias list", true},
      // Columns 1 to 12 hold more than the name: the note names the file.
      {"X.ZIP", "X.ZIP Tetris clone", "X.ZIP       " + marker + blanks + "Tetris clone",
       "X.ZIP        " + fields + "  Tetris clone", true},
      // Marked by an earlier version, its text right after the marker.
      {"X.ZIP", "X.ZIP       " + marker + "ne with colour, for EGA and VGA",
       "X.ZIP       " + marker + blanks + "ne with colour, for EGA and VGA",
       "X.ZIP        " + fields + "  ne with colour, for EGA and VGA", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Board board;
    generalForum(board, {});
    board.file(list, fileLines({c.line}));

    ASSERT_EQ(board.run().status, 0);  // the file is gone
    EXPECT_EQ(entryLines(board), std::vector<std::string>{c.marked});
    EXPECT_EQ(countsOf(board), counts(0, 1, 0));
    std::vector<std::string> notes = {"File was sorted"};
    if (c.noted) notes.insert(notes.begin(), c.file + " marked as \xAEOFFLINE\xAF");
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, notes));
    expectSettled(board);

    datedFile(board, "UPLOADS/GEN/" + c.file, 5, 1995, 3, 15);  // and back
    ASSERT_EQ(board.run().status, 0);
    EXPECT_EQ(entryLines(board), std::vector<std::string>{c.restored});
    EXPECT_EQ(countsOf(board), counts(1, 0, 5));
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {c.file + " was restored", "File was sorted"}));
    expectSettled(board);
  }
}

TEST(OutageKeepsText, EarlierMarksOfAPresentFileAreRestoredWithTheTextAfterTheName) {
  Board board;
  generalForum(board, {});
  datedFile(board, "UPLOADS/GEN/GAME.ZIP", 1024, 1995, 3, 15);
  datedFile(board, "UPLOADS/GEN/TETRIS.ZIP", 77, 1995, 3, 16);
  board.file(list, fileLines({"GAME.ZIP    OFFLINE - ask the sysop",
                              "TETRIS.ZIP  " + marker + "ne with colour, for EGA and VGA"}));
  ASSERT_EQ(board.run().status, 0);
  std::vector<std::string> restored = {entry("GAME.ZIP", "1024", "03-15-95", "OFFLINE - ask the sysop"),
                                       entry("TETRIS.ZIP", "77", "03-16-95", "ne with colour, for EGA and VGA")};
  EXPECT_EQ(entryLines(board), restored);
  EXPECT_EQ(countsOf(board), counts(2, 0, 1024 + 77));
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            generalReport(board, {"GAME.ZIP was restored", "TETRIS.ZIP was restored", "File was sorted"}));
  expectSettled(board);
}

TEST(OutageKeepsText, NotesNameTheFileOfALineWithoutTheSizeAndDate) {
  struct Case {
    std::vector<std::string> switches;
    std::vector<std::string> body;
    std::string note;
  } cases[] = {
      {{"/S"}, {"X.ZIP Tetris clone"}, "Can't Find X.ZIP. Skipped"},
      {{"/D"}, {}, "X.ZIP was deleted from list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches[0]);
    Board board;
    generalForum(board, {"Y.ZIP"});  // a directory without files would be an outage
    board.file(list, fileLines({"X.ZIP Tetris clone"}));
    ASSERT_EQ(board.run(c.switches).status, 0);
    EXPECT_EQ(entryLines(board), c.body);
    EXPECT_EQ(board.read("ORDELINE.TXT"),
              generalReport(board, {c.note, "Y.ZIP is not in listing", "File was sorted"}));
  }
}

}  // namespace
}  // namespace ordeline
