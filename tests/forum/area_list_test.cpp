// Area list files: cutting their lines, and pass 2 over whole runs.

#include "forum/area_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/host_files.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

// A line is cut at its first two commas only, so "A.LST,Title,D:\X,Y" keeps "D:\X,Y" as its
// directory. Blanks around the list path and the title stay. The directory gets a closing
// backslash when its last non-blank character is not one: trailing blanks are dropped before it is
// added, but kept when a backslash already stands before them. An empty title is fine; a line with
// fewer than two commas, or with a directory that is empty or a lone backslash, is no area.
TEST(AreaList, CuttingLines) {
  struct Case {
    const char* line;
    bool usable;
    const char* listPath;
    const char* title;
    const char* directory;
  } cases[] = {
      {"C:\\LISTS\\GAMES.LST,Games and Puzzles,D:\\FILES\\GAMES", true, "C:\\LISTS\\GAMES.LST", "Games and Puzzles",
       "D:\\FILES\\GAMES\\"},
      {"C:\\LISTS\\GAMES.LST,Games,D:\\FILES\\GAMES\\", true, "C:\\LISTS\\GAMES.LST", "Games", "D:\\FILES\\GAMES\\"},
      {"A.LST,T,D:\\FILES\\GAMES  ", true, "A.LST", "T", "D:\\FILES\\GAMES\\"},
      {"A.LST,T,D:\\FILES\\GAMES\\  ", true, "A.LST", "T", "D:\\FILES\\GAMES\\  "},
      {" A.LST , T ,D:\\X", true, " A.LST ", " T ", "D:\\X\\"},
      {"A.LST,,D:\\X\\", true, "A.LST", "", "D:\\X\\"},
      {"A.LST,Title,D:\\X,Y", true, "A.LST", "Title", "D:\\X,Y\\"},
      {"A.LST,Title,", false, "", "", ""},
      {"A.LST,Title,\\", false, "", "", ""},
      {"A.LST,Title", false, "", "", ""},
      {"no commas at all", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    AreaLine area;
    // ASSERT leaves the whole test at the first wrong answer, since the comparisons below mean
    // nothing once usable is misjudged.
    ASSERT_EQ(areaFromLine(c.line, area), c.usable);
    // What a refused line leaves in area is not pinned: the last three columns of those cases are
    // never compared.
    if (!c.usable) continue;
    EXPECT_EQ(area.listPath, c.listPath);
    EXPECT_EQ(area.title, c.title);
    EXPECT_EQ(area.directory, c.directory);
  }
}

TEST(AreaList, PassTwoMaintainsEachAreaInFileOrderAfterPassOne) {
  Board board;
  // The upload directory belongs to the second forum and the area lines to the first. A run that
  // finished one forum before it began the next would therefore put GEN behind the areas in the
  // report.
  board.forums({forumRecord("First", "AREAS\\ONE.ARE", "", ""),
                forumRecord("Second", "AREAS\\TWO.ARE", "UPLOADS\\GEN", "LISTS\\GEN.LST")});
  board.folder("UPLOADS/GEN");
  board.file("UPLOADS/GEN/NEW.ZIP", "x");
  board.file("LISTS/GEN.LST", fileLines({entry("NEW.ZIP", "1", "03-30-95", "uploaded")}));
  for (const char* dir : {"FILES/Z", "FILES/A", "FILES/M"}) board.file(std::string(dir) + "/F.ZIP", "x");
  board.file("LISTS/Z.LST", fileLines({entry("F.ZIP", "1", "03-29-95", "zed")}));
  board.file("LISTS/A.LST", fileLines({entry("F.ZIP", "1", "01-01-95", "ay")}));
  board.file("LISTS/M.LST", fileLines({entry("F.ZIP", "1", "03-28-95", "em")}));
  // Z, A, M is neither alphabetical nor by date, so any sorting of the areas would show. Three
  // lines must be passed over: the note has one comma, the first Ays line has a bare backslash for
  // its directory, and one line is empty.
  board.file("AREAS/ONE.ARE", fileLines({"LISTS\\Z.LST,Zeds,FILES\\Z", "just a note, no area", "LISTS\\A.LST,Ays,\\",
                                         "LISTS\\A.LST,Ays,FILES\\A\\", "", "LISTS\\M.LST,Ems,FILES\\M"}));
  board.file("AREAS/TWO.ARE", "");
  // The lines that name no area do not count as an error: the status stays 0.
  ASSERT_EQ(board.run({"/Q"}).status, 0);
  auto section = [](const std::string& list, const std::string& dir) {
    return fileLines({"", areaLine(list, dir), note("File was sorted")});
  };
  // The whole report is compared, so a section or message for one of the passed-over lines would
  // fail here too.
  EXPECT_EQ(board.read("ORDELINE.TXT"), reportHeader(board.setup, "FORUMS.DAT") +
                                            section("LISTS\\GEN.LST", "UPLOADS\\GEN\\") +
                                            section("LISTS\\Z.LST", "FILES\\Z\\") + section("LISTS\\A.LST", "FILES\\A\\") +
                                            section("LISTS\\M.LST", "FILES\\M\\"));
  // The new files list keeps the same order, uploads before areas. The Ays area is maintained like
  // the others, but its one entry is dated 01-01-95, so it gets no title here.
  std::string newFiles = board.read("NEWFILES.DAT");
  std::size_t second = newFiles.find(areaTitleLine("Second"));
  std::size_t zeds = newFiles.find(areaTitleLine("Zeds"));
  std::size_t ems = newFiles.find(areaTitleLine("Ems"));
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(second, zeds);
  EXPECT_LT(zeds, ems);
  EXPECT_EQ(newFiles.find(areaTitleLine("Ays")), std::string::npos);
  EXPECT_NE(board.read("LISTS/Z.LST").find("Zeds"), std::string::npos);  // the header's title line
  EXPECT_TRUE(board.exists("AREAS/ONE.ARE"));
  EXPECT_FALSE(board.exists("AREAS/TWO.ARE"));  // empty: removed
}

// A Unix tool appended areas to a file that DOS saved with its Ctrl-Z; a
// file of nothing but a Ctrl-Z and line ends is empty all the same.
TEST(AreaList, AreasAfterACtrlZAreMaintainedAndATrailingOneEndsTheFile) {
  Board board;
  board.forums({forumRecord("First", "AREAS\\ONE.ARE", "", ""), forumRecord("Second", "AREAS\\TWO.ARE", "", "")});
  for (const char* dir : {"FILES/Z", "FILES/A", "FILES/M"}) board.file(std::string(dir) + "/F.ZIP", "x");
  board.file("LISTS/Z.LST", fileLines({entry("F.ZIP", "1", "03-29-95", "zed")}));
  board.file("LISTS/A.LST", fileLines({entry("F.ZIP", "1", "01-01-95", "ay")}));
  board.file("LISTS/M.LST", fileLines({entry("F.ZIP", "1", "03-28-95", "em")}));
  // One Ctrl-Z stands before the second area, two before the third and one at the very end, with
  // CR LF and bare LF line ends mixed. None of them may end the reading early or become part of a
  // list path.
  board.file("AREAS/ONE.ARE",
             "LISTS\\Z.LST,Zeds,FILES\\Z\r\n\x1a" "LISTS\\A.LST,Ays,FILES\\A\n\x1a\x1a" "LISTS\\M.LST,Ems,FILES\\M\n\x1a");
  // The length is given because the text holds a byte 0, which would end it after 3 of its 9
  // bytes. That byte and the blanks count as nothing too, so the file is still empty.
  board.file("AREAS/TWO.ARE", std::string("\x1a\r\n\0  \r\n\x1a", 9));
  ASSERT_EQ(board.run({"/Q"}).status, 0);
  auto section = [](const std::string& list, const std::string& dir) {
    return fileLines({"", areaLine(list, dir), note("File was sorted")});
  };
  EXPECT_EQ(board.read("ORDELINE.TXT"), reportHeader(board.setup, "FORUMS.DAT") +
                                            section("LISTS\\Z.LST", "FILES\\Z\\") +
                                            section("LISTS\\A.LST", "FILES\\A\\") +
                                            section("LISTS\\M.LST", "FILES\\M\\"));
  EXPECT_TRUE(board.exists("AREAS/ONE.ARE"));
  EXPECT_FALSE(board.exists("AREAS/TWO.ARE"));  // empty: removed
}

TEST(AreaList, MissingAndReadOnlyAreaLists) {
  Board board;
  // Three ways for an area list to be unusual: NONE.ARE is missing from a directory that exists,
  // LOCKED.ARE is read-only, and NODIR\X.ARE has no directory to be created in. The blanks around
  // the last path are gone in both messages below.
  board.forums({forumRecord("Missing", "AREAS\\NONE.ARE", "", ""), forumRecord("Locked", "AREAS\\LOCKED.ARE", "", ""),
                forumRecord("Nowhere", "  NODIR\\X.ARE  ", "", "")});
  board.file("AREAS/LOCKED.ARE", fileLines({"LISTS\\A.LST,A,FILES\\A"}));
  testing::makeReadOnly(board.path("AREAS/LOCKED.ARE"));
  // LISTS must exist for A.LST to be created in it; FILES/A stays empty.
  board.folder("LISTS");
  board.folder("FILES/A");
  RunResult result = board.run({"/Q"});
  // A read-only one is read all the same: it is never written. One that
  // cannot even be created is the night's problem.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ordeline: NODIR\\X.ARE: cannot be read (no such directory \"NODIR\")\n");
  // NONE.ARE leaves no line in the report, while the failed list is named at its place in forum
  // order, after the Locked forum's area.
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            reportHeader(board.setup, "FORUMS.DAT") +
                fileLines({"", areaLine("LISTS\\A.LST", "FILES\\A\\"), note("File was sorted"), "",
                           " CAN'T FIND NODIR\\X.ARE"}));
  EXPECT_FALSE(board.exists("AREAS/NONE.ARE"));  // created, found empty, removed
  EXPECT_TRUE(board.exists("LISTS/A.LST"));
}

// The next area's directory is gathered while the area before it is being
// written. When that area's own list lies in the next area's directory,
// the next listing must show the list as rewritten, not as it was.
TEST(AreaList, NextAreaSeesWhatTheAreaBeforeItWrote) {
  Board board;
  board.forums({forumRecord("First", "AREAS\\ONE.ARE", "", "")});
  board.file("FILES/B/B.ZIP", "bb");
  board.file("FILES/A/A.ZIP", "a");
  // This is the list of the first area, kept in the directory of the second: rewriting it changes
  // a file that the second listing shows.
  board.file("FILES/B/AREA1.TXT", fileLines({entry("A.ZIP", "1", "01-01-95", "ay")}));
  board.file("LISTS/B.LST", fileLines({entry("B.ZIP", "2", "01-01-95", "bee")}));
  board.file("AREAS/ONE.ARE", fileLines({"FILES\\B\\AREA1.TXT,Ays,FILES\\A", "LISTS\\B.LST,Bees,FILES\\B"}));
  const std::uintmax_t before = std::filesystem::file_size(board.path("FILES/B/AREA1.TXT"));
  ASSERT_EQ(board.run({"/A", "/Q"}).status, 0);
  const std::uintmax_t after = std::filesystem::file_size(board.path("FILES/B/AREA1.TXT"));
  // Were both sizes equal, the last check could not tell a fresh size from a stale one.
  ASSERT_NE(before, after);  // the rewrite added a header
  std::string sizeField = std::to_string(after);
  // Sizes stand right-aligned in 8 columns: 412 becomes five blanks and "412". The subtraction is
  // unsigned, so this works for sizes of up to 8 digits.
  sizeField.insert(0, 8 - sizeField.size(), ' ');
  EXPECT_NE(board.read("LISTS/B.LST").find("AREA1.TXT    " + sizeField + " "), std::string::npos)
      << board.read("LISTS/B.LST");
}

}  // namespace
}  // namespace ordeline
