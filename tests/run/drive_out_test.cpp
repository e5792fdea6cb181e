// A Drive line whose directory is not there when the run starts: the drive
// is out, an outage. Its areas are marked and nothing on them is deleted;
// the other drives are maintained as on any night.

#include <gtest/gtest.h>

#include "support/host_files.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

const std::string driveOutLine = "ordeline: drive D: cdrom is not there: its areas are treated as out\n";

std::string section(const std::string& listPath, const std::string& directory, const std::vector<std::string>& notes) {
  std::vector<std::string> lines = {"", areaLine(listPath, directory)};
  for (const std::string& text : notes) lines.push_back(note(text));
  return fileLines(lines);
}

// C: is there; D: is mapped to cdrom, which is not. One area's files are on
// D: with its list on C:, one has both on D:, and C:\FILES is as always.
void buildBoard(Board& board) {
  board.file("ORDELINE.CFG", "Drive C = c\r\nDrive D = cdrom\r\n");
  board.forums({forumRecord("CD One", "", "D:\\CD1", "C:\\LISTS\\CD1.LST"),
                forumRecord("CD Two", "", "D:\\CD2", "D:\\CD2\\FILES.BBS"),
                forumRecord("General", "", "C:\\FILES", "C:\\LISTS\\GEN.LST")});
  board.file("c/LISTS/CD1.LST",
             fileLines({entry("A.ZIP", "10", "05-31-94", "Ay"), entry("B.ZIP", "20", "05-31-94", "Bee")}));
  board.file("c/LISTS/GEN.LST",
             fileLines({entry("KEPT.ZIP", "1024", "03-15-95", "stays"), entry("GONE.ZIP", "20", "05-31-94", "gone")}));
  datedFile(board, "c/FILES/KEPT.ZIP", 1024, 1995, 3, 15);
}

std::string expectedReport(const Board& board) {
  return reportHeader(board.setup, "FORUMS.DAT") +
         section("C:\\LISTS\\CD1.LST", "D:\\CD1\\",
                 {"D:\\CD1\\ not found: nothing deleted", "A.ZIP marked as \xAEOFFLINE\xAF",
                  "B.ZIP marked as \xAEOFFLINE\xAF", "File was sorted"}) +
         section("D:\\CD2\\FILES.BBS", "D:\\CD2\\", {"Can't find D:\\CD2\\FILES.BBS"}) +
         section("C:\\LISTS\\GEN.LST", "C:\\FILES\\", {"GONE.ZIP was deleted from list", "File was sorted"});
}

// The drive's notice, then each of its areas: one marked, one not found.
const std::string problemLines = driveOutLine +
                                 "ordeline: D:\\CD1\\: not there: 2 entries marked, nothing deleted\n"
                                 "ordeline: D:\\CD2\\FILES.BBS: not found: left as it is\n";

std::string lfLines(const std::string& crLfText) {
  std::string text;
  for (std::size_t at = 0, end; (end = crLfText.find("\r\n", at)) != std::string::npos; at = end + 2) {
    text += crLfText.substr(at, end - at) + "\n";
  }
  return text;
}

TEST(DriveOut, ItsAreasAreMarkedAndTheOtherDrivesAreMaintained) {
  Board board;
  buildBoard(board);

  // The dry run says the same on standard error, and shows the report that
  // the run then writes.
  RunResult dry = board.run({"/D", "--dry-run"});
  EXPECT_EQ(dry.status, 1);
  EXPECT_EQ(dry.err, problemLines);
  EXPECT_EQ(dry.out, "Dry run: nothing was changed. The status report this run would write:\n" +
                         lfLines(expectedReport(board)));
  EXPECT_FALSE(board.exists("ORDELINE.TXT"));

  RunResult result = board.run({"/D", "/Q"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, problemLines);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(board.read("ORDELINE.TXT"), expectedReport(board));
  using Lines = std::vector<std::string>;
  EXPECT_EQ(listBody(board.read("c/LISTS/CD1.LST")),
            (Lines{offlineEntry("A.ZIP", "05-31-94", "Ay"), offlineEntry("B.ZIP", "05-31-94", "Bee")}));
  EXPECT_EQ(listBody(board.read("c/LISTS/GEN.LST")), (Lines{entry("KEPT.ZIP", "1024", "03-15-95", "stays")}));
  // Nothing was made where the drive should be.
  EXPECT_FALSE(board.exists("cdrom"));
}

// The forum data file on a drive that is out is not found, as one that does
// not exist: the run says so, fails and ends, having touched nothing.
TEST(DriveOut, AForumDataFileOnItIsNotFound) {
  Board board;
  board.file("ORDELINE.CFG", "Drive C = c\r\nDrive D = cdrom\r\n");
  board.folder("c");
  RunResult result = runProgram(board.setup, {"D:\\FORUMS.DAT", "/D"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, driveOutLine + "ordeline: D:\\FORUMS.DAT: not found (drive D: is out; settings file " +
                            testing::hostPathOf(board.path("ORDELINE.CFG")) + ")\n");
  EXPECT_EQ(result.out, "D:\\FORUMS.DAT does not exist\n");
  EXPECT_FALSE(board.exists("ORDELINE.TXT"));
  EXPECT_FALSE(board.exists("cdrom"));
}

}  // namespace
}  // namespace ordeline
