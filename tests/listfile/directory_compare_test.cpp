// The directory against the list: unlisted files noted and, with /A, added.

#include "listfile/directory_compare.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

// Reads back the area's list after a run and gives its entry and continuation lines without the
// header, so that the tests can compare them in the order the run wrote them. The text is cut at
// each CR LF, and bytes after the last CR LF are dropped. The list must hold at least twelve
// complete lines, so call this only after a run has written it, not on the bare entries a test
// starts from.
std::vector<std::string> bodyLines(const Board& board) {
  std::string list = board.read("LISTS/GEN.LST");
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(list.substr(start, end - start));
  }
  // The first twelve lines are the header; a list without entries gives an empty vector.
  return std::vector<std::string>(lines.begin() + 12, lines.end());
}

// Both passes start from a fresh board with the same unlisted file. Without a switch the file is
// only reported; with /A the report holds both notes and the list gains a line.
TEST(DirectoryCompare, UnlistedFileIsNotedAndWithSwitchAAdded) {
  for (bool add : {false, true}) {
    SCOPED_TRACE(add ? "/A" : "no switch");
    Board board;
    generalForum(board, {"LISTED.ZIP"});
    datedFile(board, "UPLOADS/GEN/COMMAND.COM", 54645, 1994, 5, 31, 6, 22);
    board.file("LISTS/GEN.LST", fileLines({entry("LISTED.ZIP", "1", "05-31-94", "listed")}));
    ASSERT_EQ(board.run(add ? std::vector<std::string>{"/A"} : std::vector<std::string>{}).status, 0);
    // Built by hand as a check on the columns: the name fills 13 bytes, the size is
    // right-justified in 8 (54645 lands at offsets 16 to 20), two blanks follow, and the date
    // takes offsets 23 to 30, 31 bytes in all.
    std::string added = "COMMAND.COM     54645  05-31-94";
    ASSERT_EQ(added.size(), 31u);
    EXPECT_EQ(added.substr(16, 5), "54645");
    EXPECT_EQ(added.substr(23, 8), "05-31-94");
    if (add) {
      EXPECT_EQ(bodyLines(board), (std::vector<std::string>{added, entry("LISTED.ZIP", "1", "05-31-94", "listed")}));
      EXPECT_EQ(board.read("ORDELINE.TXT"),
                generalReport(board, {"COMMAND.COM is not in listing", "COMMAND.COM was added to listing",
                                      "File was sorted"}));
      // The added entry counts on-line, and its bytes count at once, as the
      // next run reading it counts them.
      std::string list = board.read("LISTS/GEN.LST");
      EXPECT_NE(list.find("Number of Files :          " + rightJustify(2, 5)), std::string::npos);
      // The total is the 1 byte the listed entry gives plus the 54645 of the file just added,
      // 54646.
      EXPECT_NE(list.find("Number of Bytes :" + rightJustify(1 + 54645, 15)), std::string::npos);
    } else {
      EXPECT_EQ(bodyLines(board), (std::vector<std::string>{entry("LISTED.ZIP", "1", "05-31-94", "listed")}));
      EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"COMMAND.COM is not in listing", "File was sorted"}));
    }
    // No _1.2 may be left behind, whether or not anything was added.
    EXPECT_FALSE(board.exists("_1.2"));
  }
}

// Each listed line spells its name differently from the file it stands for. The report is compared
// whole, so an entry that failed to match would show up as an extra note.
TEST(DirectoryCompare, EntriesMatchTheirFilesAsDosNames) {
  Board board;
  generalForum(board, {"README.TXT", "README", "FILES.LST", "LONG.ZIP", "GAME.ZIP", "TOOL.ZIP"});
  // Nine digits are one more than the size field holds, but the file is still added.
  datedFile(board, "UPLOADS/GEN/BIG.ZIP", 123456789, 1995, 1, 2);
  // At ten digits the file gets neither a note nor an entry: the expected report does not name it.
  datedFile(board, "UPLOADS/GEN/HUGE.ZIP", 1000000000, 1995, 1, 2);  // too wide for a file line
  board.file("LISTS/GEN.LST", fileLines({entry("Readme.txt", "1", "05-31-94", "mixed case"),
                                         entry("README", "1", "05-31-94", "no point"),
                                         "game.zip 12 05-31-94 lower case, another layout",
                                         "TOOL.ZIP.",  // a bare name, trailing point and all
                                         "LONG.ZIP1234567 05-31-94 name runs into the size"}));
  ASSERT_EQ(board.run({"/A"}).status, 0);
  // The run-together line yields a name of twelve bytes, LONG.ZIP1234, which has no file and is
  // marked. LONG.ZIP itself therefore counts as unlisted and is added. FILES.LST is noted but not
  // added, even with /A.
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            generalReport(board, {"LONG.ZIP1234 marked as \xAEOFFLINE\xAF", "BIG.ZIP is not in listing",
                                  "BIG.ZIP was added to listing", "FILES.LST is not in listing",
                                  "LONG.ZIP is not in listing", "LONG.ZIP was added to listing", "File was sorted"}));
  std::vector<std::string> body = bodyLines(board);
  // Only the last eight digits of 123456789 fit between the name and the date.
  EXPECT_EQ(body[0], "BIG.ZIP      23456789  01-02-95");
  // The five listed entries, the marked one among them, plus BIG.ZIP and LONG.ZIP.
  EXPECT_EQ(body.size(), 7u);
}

// The listing comes in name order, and the search for a listed file goes
// on from the last one found. Names whose last bytes order their keys
// otherwise than their text, and a run of many, must still all be found.
TEST(DirectoryCompare, EveryListedFileIsFoundWhateverOrderTheKeysTake) {
  Board board;
  std::vector<std::string> names = {"ABCDEFGH.AZ", "ABCDEFGH.BA", "ABCDEFGH.B", "ABCDEFGH", "A", "ZZ.Z"};
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
  // 7919 shares no factor with 100000, so the 300 numbers are all different, and they come
  // scrambled: 0, 7919, 15838, and after 95028 back to 2947.
  for (int i = 0; i < 300; ++i) names.push_back("F" + std::to_string(i * 7919 % 100000) + ".ZIP");
#pragma GCC diagnostic pop
  generalForum(board, names);
  std::vector<std::string> entries;
  for (const std::string& name : names) entries.push_back(entry(name, "1", "05-31-94", "listed"));
  board.file("LISTS/GEN.LST", fileLines(entries));
  ASSERT_EQ(board.run({"/A"}).status, 0);
  // A file missed by the search would be noted as not in listing and its entry marked, so this
  // single note proves that all 306 names were found.
  EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"File was sorted"}));
}

TEST(DirectoryCompare, NamesThatLeaveTheDirectoryOrAreNot83NeverMatch) {
  Board board;
  generalForum(board, {"A.ZIP"});
  board.file("UPLOADS/GEN/LongFileName.zip", "long");  // invisible to DOS: never listed, only noted
  // Taken as a path, X\..\A.ZIP would lead back to A.ZIP in the same directory. It must not match,
  // so the entry is not found and A.ZIP is still reported as unlisted.
  board.file("LISTS/GEN.LST", fileLines({entry("X\\..\\A.ZIP", "1", "05-31-94", "down and back"),
                                         "LongFileName.zip 1 05-31-94 present, but DOS cannot see it"}));
  ASSERT_EQ(board.run({"/S"}).status, 0);
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            generalReport(board, {"Can't Find X\\..\\A.ZIP. Skipped", "A.ZIP is not in listing",
                                  "LongFileName.zip has no DOS name: not listed", "File was sorted"}));
}

// Every file of the directory is compared in one run: each unlisted one is
// reported, and /A adds them until the list is one short of EntryLimit.
TEST(DirectoryCompare, EveryFileOfTheDirectoryIsComparedInOneRun) {
  struct Case {
    const char* what;
    std::vector<std::string> switches;
    const char* settings;
    // How many files, taken in name order, the run is expected to add.
    std::size_t added;
  };
  const Case cases[] = {
      {"reported", {"/Q"}, "", 0},
      {"reported and added", {"/A", "/Q"}, "", 120},
      {"added up to one short of the limit", {"/A", "/Q"}, "EntryLimit = 50\n", 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    generalForum(board, {});
    board.file("ORDELINE.CFG", c.settings);
    std::vector<std::string> names, notes;
    // The numbers run from 100 to 219, so all names have the same width and the order of creation
    // is also the name order in which the notes are expected.
    for (int i = 0; i < 120; ++i) {
      std::string name = "F";
      name += std::to_string(100 + i);
      name += ".ZIP";
      board.file("UPLOADS/GEN/" + name, "x");
      names.push_back(name);
      notes.push_back(name + " is not in listing");
      // The name is already in the vector here, so with a limit of 50 the 49th file still gets
      // this note and the 50th does not.
      if (names.size() <= c.added) notes.push_back(name + " was added to listing");
    }
    notes.push_back("File was sorted");
    ASSERT_EQ(board.run(c.switches).status, 0);
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, notes));
    std::vector<std::string> body = bodyLines(board);
    ASSERT_EQ(body.size(), c.added);
    // Eight bytes are the whole name, as in F100.ZIP.
    for (std::size_t i = 0; i < body.size(); ++i) EXPECT_EQ(body[i].substr(0, 8), names[i]);
  }
}

// With no directory to compare against, /A adds nothing and no file is called unlisted. The entry
// is marked, and the outage shows in the exit status and on the error output as well as in the
// report.
TEST(DirectoryCompare, MissingDirectoryGivesNoNotes) {
  Board board;
  board.forums({forumRecord("General", "", "UPLOADS\\NONE", "LISTS\\GEN.LST")});
  board.file("LISTS/GEN.LST", fileLines({entry("A.ZIP", "1", "05-31-94", "a")}));
  RunResult result = board.run({"/A"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ordeline: UPLOADS\\NONE\\: not there: 1 entry marked\n");
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            reportHeader(board.setup, "FORUMS.DAT") +
                fileLines({"", areaLine("LISTS\\GEN.LST", "UPLOADS\\NONE\\"), note("UPLOADS\\NONE\\ not found: nothing deleted"),
                           note("A.ZIP marked as \xAEOFFLINE\xAF"), note("File was sorted")}));
}

TEST(DirectoryCompare, TheAreasOwnFilesAreNoFilesOfTheArea) {
  Board board;
  // The area's directory is the board's own root, so the list, the forum file, the report and the
  // new-files list all lie inside the area.
  board.forums({forumRecord("Here", "", ".", "here.lst")});
  board.file("here.lst", "");
  board.file("_1.2", "left by a DOS program\r\n");
  ASSERT_EQ(board.run({"/A", "/Q"}).status, 0);
  std::string list = board.read("here.lst");
  for (const char* name : {"FORUMS.DAT", "NEWFILES.DAT", "ORDELINE.TXT"}) {
    // The line break before the name ties the match to the start of a line, so a name inside a
    // description would not count.
    EXPECT_NE(list.find("\r\n" + fitField(name, 13)), std::string::npos) << name;
  }
  std::string report = board.read("ORDELINE.TXT");
  for (const char* name : {"HERE.LST", "_1.2"}) {
    EXPECT_EQ(list.find(std::string("\r\n") + name), std::string::npos) << name;
    EXPECT_EQ(report.find(std::string(name) + " is not in listing"), std::string::npos) << name;
  }
  EXPECT_FALSE(board.exists("_1.2"));
}

TEST(DirectoryCompare, AListInsideItsAreaUnderAnotherNameIsStillItsOwn) {
  Board board;
  generalForum(board, {"A.ZIP"});
  // Replaces the forum record set just before; the uploaded A.ZIP stays.
  board.forums({forumRecord("General", "", "UPLOADS\\GEN", "UPLOADS\\GEN\\FILES.BBS")});
  board.file("UPLOADS/GEN/FILES.BBS", fileLines({entry("A.ZIP", "1", "05-31-94", "a")}));
#ifdef _WIN32
  std::filesystem::create_hard_link(board.path("UPLOADS/GEN/FILES.BBS"), board.path("UPLOADS/GEN/INDEX.TXT"));
#else
  ASSERT_EQ(::link((board.path("UPLOADS/GEN/FILES.BBS")).c_str(), board.path("UPLOADS/GEN/INDEX.TXT").c_str()), 0);
#endif
  ASSERT_EQ(board.run({"/A"}).status, 0);
  std::string report = board.read("ORDELINE.TXT");
  EXPECT_EQ(report.find("FILES.BBS is not in listing"), std::string::npos);
  // The other name is the list too, as long as it still is; the rewrite
  // gives the list a file of its own.
  EXPECT_EQ(report.find("INDEX.TXT is not in listing"), std::string::npos);
}

// The planted _1.2 looks like a directory listing that names a file the directory does not have.
// If it were read, STALE.ZIP would turn up in the report or the list.
TEST(DirectoryCompare, AStaleListingIsNeverRead) {
  Board board;
  generalForum(board, {"A.ZIP"});
  board.file("_1.2", "STALE    ZIP        12,345 05-31-94  12:00p\r\n");
  board.file("LISTS/GEN.LST", fileLines({entry("A.ZIP", "1", "05-31-94", "a")}));
  ASSERT_EQ(board.run({"/A"}).status, 0);
  EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"File was sorted"}));
  EXPECT_EQ(board.read("LISTS/GEN.LST").find("STALE"), std::string::npos);
  EXPECT_FALSE(board.exists("_1.2"));
}

TEST(DirectoryCompare, AddingStopsOneShortOfTheEntryLimit) {
  Board board;
  std::vector<std::string> names, lines;
  for (int i = 0; i < 495; ++i) {
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
    names.push_back("F" + std::to_string(1000 + i) + ".ZIP");
#pragma GCC diagnostic pop
    lines.push_back(entry(names.back(), "1", "05-31-94", "listed"));
  }
  std::vector<std::string> notes;
  for (int i = 0; i < 10; ++i) {
    names.push_back("NEW" + std::to_string(i) + ".ZIP");
    notes.push_back(names.back() + " is not in listing");
    // 495 listed entries and four more make 499, one short of the limit of 500 that holds without
    // a settings file. The other six files are still noted.
    if (i < 4) notes.push_back(names.back() + " was added to listing");
  }
  notes.push_back("File was sorted");
  generalForum(board, names);
  board.file("LISTS/GEN.LST", fileLines(lines));
  ASSERT_EQ(board.run({"/A", "/Q"}).status, 0);
  EXPECT_EQ(bodyLines(board).size(), 499u);
  EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, notes));
  // The next run maintains the list, still one short, and adds nothing.
  ASSERT_EQ(board.run({"/A", "/Q"}).status, 0);
  // A list standing at 499 entries must be read and written back whole, with none dropped.
  EXPECT_EQ(bodyLines(board).size(), 499u);
  std::vector<std::string> stillUnlisted;
  for (int i = 4; i < 10; ++i) stillUnlisted.push_back("NEW" + std::to_string(i) + ".ZIP is not in listing");
  stillUnlisted.push_back("File was sorted");
  EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, stillUnlisted));
}

TEST(DirectoryCompare, ANameWithATrailingPointOpensTheFileWithout) {
  Board board;
  generalForum(board, {"README"});
  board.file("LISTS/GEN.LST", fileLines({entry("README.", "1", "05-31-94", "the point is DOS's own")}));
  ASSERT_EQ(board.run({"/A"}).status, 0);
  // The entry keeps the point as it was written, and README is not added a second time.
  EXPECT_EQ(bodyLines(board), (std::vector<std::string>{entry("README.", "1", "05-31-94", "the point is DOS's own")}));
  EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"File was sorted"}));
}

// A name of 12 bytes and a trailing point still names its file; one byte
// more names another, longer than any listed name.
TEST(DirectoryCompare, AFull83NameMatchesWithATrailingPointOnly) {
  Board board;
  generalForum(board, {"ABCDEFGH.ZIP", "ABCDEFGH.ZIQ"});
  board.file("LISTS/GEN.LST", fileLines({"abcdefgh.zip. 1 05-31-94 the point is DOS's own",
                                         "ABCDEFGH.ZIQX 1 05-31-94 one letter too many"}));
  // Both names are 13 bytes long. The first loses only its point and matches; the second is shown
  // cut to ABCDEFGH.ZIQ but must not match the file of that name, which is therefore noted as
  // unlisted.
  ASSERT_EQ(board.run({"/S"}).status, 0);
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            generalReport(board, {"Can't Find ABCDEFGH.ZIQ. Skipped", "ABCDEFGH.ZIQ is not in listing",
                                  "File was sorted"}));
}

}  // namespace
}  // namespace ordeline
