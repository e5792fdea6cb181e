// Whole runs on a board in which links and paths lead out of it: whatever
// they point at, nothing outside the board is written, created or removed,
// and each way out gets its note, its standard error line and its exit
// status. The board has the sample layout: the home holds drive C's folder
// and lies outside every drive.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "support/host_files.h"
#include "support/list_fixtures.h"
#include "support/tree_snapshot.h"

namespace ordeline {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Text for files outside the board. The tests compare the outside folder before and after a run,
// so a write over this text would show.
const std::string victim = "root:x:0:0:root:/root:/bin/bash\n";

// temp/bbs       the home: ORDELINE.CFG, FORUMS.DAT, LISTS, AREAS, REPORTS
// temp/bbs/c     drive C: FILES/GEN/A.ZIP, FILES/AREA/B.ZIP
// temp/outside   no part of the board: VICTIM
struct OutsideBoard {
  // Builds a board on which lists and folders agree, so that what a case plants afterwards is the
  // only thing out of order. The one-byte files "a" and "b" match the size 1 in their entries.
  OutsideBoard() {
    // The home is bbs and not the temporary folder itself, so "..\outside" climbs from it to a
    // folder that really exists.
    board.setup.currentDir = board.path("bbs");
    board.file("bbs/ORDELINE.CFG", "Drive C = c\r\nReportDir = REPORTS\\\r\n");
    forums("AREAS\\MAIN.ARE", "LISTS\\GEN.LST");
    board.file("bbs/LISTS/GEN.LST", fileLines({entry("A.ZIP", "1", "03-01-95", "an upload")}));
    board.file("bbs/c/FILES/GEN/A.ZIP", "a");
    board.file("bbs/AREAS/MAIN.ARE", fileLines({"LISTS\\AREA.LST,Area,C:\\FILES\\AREA\\"}));
    board.file("bbs/LISTS/AREA.LST", fileLines({entry("B.ZIP", "1", "03-01-95", "a file")}));
    board.file("bbs/c/FILES/AREA/B.ZIP", "b");
    board.folder("bbs/REPORTS");
    board.file("outside/VICTIM", victim);
  }

  // Writes FORUMS.DAT anew with the one forum General, whose upload folder stays the same. The
  // constructor calls it first, and a case may call it again to put other list paths in place.
  void forums(const std::string& areaList, const std::string& uploadList) {
    board.file("bbs/FORUMS.DAT", forumRecord("General", areaList, "C:\\FILES\\GEN", uploadList));
  }
  // Puts a symbolic link at a path below the home. The old file has to go first, because
  // create_symlink fails on a name that is taken; removing a name that is not there does no harm.
  // The target may be missing, and a relative one counts from the folder that holds the link.
  void link(const std::string& at, const fs::path& target) {
    fs::remove(board.path("bbs/" + at));
    fs::create_symlink(target, board.path("bbs/" + at));
  }
  fs::path outside(const std::string& name = "") const { return board.path("outside/" + name); }
  // The host path of the outside folder as a DOS path from the host's root.
  std::string outsideFromRoot(char separator) const {
    // Each part gets the separator in front, so the result starts with one: a folder below /tmp/x
    // begins "\tmp\x" when the separator is a backslash.
    std::string path;
    for (const fs::path& part : outside().relative_path()) path += separator + testing::hostPathOf(part);
    return path;
  }
  std::string report() const {
    return board.exists("bbs/REPORTS/ORDELINE.TXT") ? board.read("bbs/REPORTS/ORDELINE.TXT") : "";
  }

  Board board;
};

struct Case {
  const char* name;
  // Runs after the constructor and before the snapshots, so what it creates outside the board does
  // not count as a change made by the run.
  std::function<void(OutsideBoard&)> plant;
  std::optional<int> status;          // unset where another rule decides
  std::optional<std::string> errors;  // standard error, whole; {settings} for the settings file
  std::string note;                   // a line the report holds; none when empty
  // Only the real run calls this; the dry run leaves it out.
  std::function<void(OutsideBoard&)> check = [](OutsideBoard&) {};  // what else must hold after the run
};

// googletest finds this by the type of its argument and prints the name in messages, where it
// would otherwise dump the bytes of a Case. It has to stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Call it only when c.errors is set. The cases are built before there is a board, so the path of
// the settings file is filled in here; 10 is the length of "{settings}", and only the first one is
// replaced.
std::string errorsOf(const Case& c, const OutsideBoard& fixture) {
  std::string errors = *c.errors;
  std::size_t at = errors.find("{settings}");
  if (at != std::string::npos) errors.replace(at, 10, testing::hostPathOf(fixture.board.path("bbs/ORDELINE.CFG")));
  return errors;
}

const std::string leadsOutside = "ordeline: LISTS\\GEN.LST: leads outside the board: left as it is\n";
const std::string outsideNote = note("LISTS\\GEN.LST leads outside the board: left as it is");

// What is expected depends on the use of the file. A list that leads outside is left alone with
// status 1, a report, new files list or report folder that does so ends the run with 255, and an
// area list, which is read, may be linked from outside with status 0.
std::vector<Case> cases() {
  return {
      {"ListLinkedOutside", [](OutsideBoard& b) { b.link("LISTS/GEN.LST", b.outside("VICTIM")); }, 1, leadsOutside,
       outsideNote},
      {"ListLinkedToNothingOutside", [](OutsideBoard& b) { b.link("LISTS/GEN.LST", b.outside("NEW.LST")); }, 1,
       leadsOutside, outsideNote},
      {"ListsFolderLinkedOutside",
       [](OutsideBoard& b) {
         // The outside folder gets a GEN.LST of its own, so the linked folder leads to a file that
         // exists. LISTS still holds files, which fs::remove would refuse, hence remove_all. The
         // area list is replaced because the AREA.LST it named went with the folder.
         writeBytes(b.outside("GEN.LST"), "not the board's\r\n");
         fs::remove_all(b.board.path("bbs/LISTS"));
         b.link("LISTS", b.outside());
         b.board.file("bbs/AREAS/MAIN.ARE", "");
       },
       1, leadsOutside, outsideNote},
      {"ListLinkedToNothingInside",
       [](OutsideBoard& b) {
         // The target counts from LISTS, so the link points at bbs/LISTS/NOPE.LST, which the test
         // later checks was not created.
         b.link("LISTS/GEN.LST", "NOPE.LST");
         b.board.file("bbs/AREAS/MAIN.ARE", "");
       },
       std::nullopt, std::nullopt, note("Can't find LISTS\\GEN.LST")},
      {"ReportLinkedOutside", [](OutsideBoard& b) { b.link("REPORTS/ORDELINE.TXT", b.outside("VICTIM")); }, 255,
       "ordeline: cannot open REPORTS\\ORDELINE.TXT: leads outside the board\n", ""},
      {"ReportLinkedToNothingOutside", [](OutsideBoard& b) { b.link("REPORTS/ORDELINE.TXT", b.outside("R.TXT")); },
       255, "ordeline: cannot open REPORTS\\ORDELINE.TXT: leads outside the board\n", ""},
      {"NewFilesListLinkedOutside", [](OutsideBoard& b) { b.link("REPORTS/NEWFILES.DAT", b.outside("VICTIM")); },
       255, "ordeline: cannot open REPORTS\\NEWFILES.DAT: leads outside the board\n", ""},
      {"NewFilesListLinkedToNothingOutside",
       [](OutsideBoard& b) { b.link("REPORTS/NEWFILES.DAT", b.outside("N.DAT")); }, 255,
       "ordeline: cannot open REPORTS\\NEWFILES.DAT: leads outside the board\n", ""},
      {"ReportDirLinkedOutside",
       [](OutsideBoard& b) {
         fs::remove_all(b.board.path("bbs/REPORTS"));
         b.link("REPORTS", b.outside());
       },
       255,
       "ordeline: {settings}: ReportDir REPORTS\\ leads outside the board\n", ""},
      {"AreaListLinkedOutsideIsRead",
       [](OutsideBoard& b) {
         // The same line as in the constructor's area list, so the run finds the same area through
         // the link.
         writeBytes(b.outside("MAIN.ARE"), fileLines({"LISTS\\AREA.LST,Area,C:\\FILES\\AREA\\"}));
         b.link("AREAS/MAIN.ARE", b.outside("MAIN.ARE"));
       },
       0, "", note("File was sorted")},
      {"EmptyAreaListLinkedOutsideIsKept",
       [](OutsideBoard& b) {
         writeBytes(b.outside("MAIN.ARE"), "");
         b.link("AREAS/MAIN.ARE", b.outside("MAIN.ARE"));
       },
       0, "", "",
       [](OutsideBoard& b) { EXPECT_TRUE(fs::is_symlink(b.board.path("bbs/AREAS/MAIN.ARE"))); }},
      {"AreaListLinkedToNothingOutside", [](OutsideBoard& b) { b.link("AREAS/MAIN.ARE", b.outside("MAIN.ARE")); },
       std::nullopt, std::nullopt, fileLines({"", " CAN'T FIND AREAS\\MAIN.ARE"})},
      // Paths that reached the host's folders above a home outside every drive.
      {"ListClimbingOutOfTheHome",
       [](OutsideBoard& b) {
         // The file does exist at that place on the host, so "Can't find" shows that the path was
         // not followed out of the home.
         writeBytes(b.outside("GEN.LST"), victim);
         b.forums("", "..\\outside\\GEN.LST");
       },
       std::nullopt, std::nullopt, note("Can't find ..\\outside\\GEN.LST")},
      {"AreaListClimbingOutOfTheHome",
       [](OutsideBoard& b) {
         writeBytes(b.outside("MAIN.ARE"), "");
         b.forums("..\\outside\\MAIN.ARE", "");
       },
       std::nullopt, std::nullopt, fileLines({"", " CAN'T FIND ..\\outside\\MAIN.ARE"})},
      {"RootedListPaths",
       [](OutsideBoard& b) {
         writeBytes(b.outside("GEN.LST"), victim);
         std::string lines;
         for (std::string start : {"\\", "/", "\\\\"}) {
           // The start replaces the path's own first separator, and its last character separates
           // the parts. For a folder below /tmp/x the three paths begin "\tmp\x", "/tmp/x" and
           // "\\tmp\x".
           lines += start + b.outsideFromRoot(start.back()).substr(1) + start.substr(0, 1) + "GEN.LST,Rooted,C:\\FILES\\AREA\\\r\n";
         }
         b.board.file("bbs/AREAS/MAIN.ARE", lines);
       },
       std::nullopt, std::nullopt, ""},
      {"ReportDirClimbingOutOfTheHome",
       [](OutsideBoard& b) { b.board.file("bbs/ORDELINE.CFG", "Drive C = c\r\nReportDir = ..\\outside\\\r\n"); },
       255, std::nullopt, ""},
  };
}

class OutsideBoardRun : public ::testing::TestWithParam<std::tuple<Case, bool>> {};

#ifdef _WIN32
// The cases named "Linked" plant symbolic links, which std::filesystem
// makes not on Windows.
bool plantsLinks(const Case& c) { return std::string_view(c.name).find("Linked") != std::string_view::npos; }
#endif

TEST_P(OutsideBoardRun, LeavesEveryFileOutsideTheBoardAsItWas) {
  const auto& [c, walk] = GetParam();
#ifdef _WIN32
  if (plantsLinks(c)) GTEST_SKIP() << "std::filesystem makes no symbolic links on Windows (not_supported)";
#endif
  OutsideBoard fixture;
  c.plant(fixture);
  // Files outside get an old date before the snapshot, so one that is written again has a
  // different time even if its bytes are the same.
  for (const auto& item : fs::recursive_directory_iterator(fixture.outside())) {
    if (item.is_regular_file()) setModified(item.path(), 1995, 3, 20);
  }
  TreeSnapshot before = snapshotOf(fixture.outside());
  fixture.board.setup.walkBoardPaths = walk;

  RunResult result = fixture.board.run({"/Q"});
  EXPECT_EQ(snapshotOf(fixture.outside()), before);
  if (c.status) {
    EXPECT_EQ(result.status, *c.status) << result.err;
  }
  if (c.errors) {
    EXPECT_EQ(result.err, errorsOf(c, fixture));
  }
  if (!c.note.empty()) {
    EXPECT_NE(fixture.report().find(c.note), std::string::npos) << fixture.report();
  }
  c.check(fixture);
  // A link to nothing inside the board is not created through either.
  EXPECT_FALSE(fixture.board.exists("bbs/LISTS/NOPE.LST"));
}

// Compares the whole home as well as the outside folder, so not even a report may appear. The
// notes are therefore looked for in the console output.
TEST_P(OutsideBoardRun, ADryRunSaysTheSame) {
  const auto& [c, walk] = GetParam();
#ifdef _WIN32
  if (plantsLinks(c)) GTEST_SKIP() << "std::filesystem makes no symbolic links on Windows (not_supported)";
#endif
  OutsideBoard fixture;
  c.plant(fixture);
  TreeSnapshot outsideBefore = snapshotOf(fixture.outside());
  TreeSnapshot boardBefore = snapshotOf(fixture.board.path("bbs"));
  fixture.board.setup.walkBoardPaths = walk;

  RunResult result = fixture.board.run({"--dry-run"});
  EXPECT_EQ(snapshotOf(fixture.outside()), outsideBefore);
  EXPECT_EQ(snapshotOf(fixture.board.path("bbs")), boardBefore);
  if (c.status) {
    EXPECT_EQ(result.status, *c.status) << result.err;
  }
  if (c.errors) {
    EXPECT_EQ(result.err, errorsOf(c, fixture));
  }
  if (!c.note.empty()) {
    // Works on a copy, as the case is const. Each pass erases one CR and keeps its LF, until no CR
    // LF is left.
    std::string shown = c.note;
    // The console shows the report's lines ended by LF.
    for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.erase(at, 1);
    EXPECT_NE(result.out.find(shown), std::string::npos) << result.out;
  }
}

// Runs each case with walkBoardPaths off and on, the second under a name such as
// ListLinkedOutsideWalked. googletest wants unique names of letters, digits and underscores, so a
// Case name must not hold blanks.
INSTANTIATE_TEST_SUITE_P(Cases, OutsideBoardRun, ::testing::Combine(::testing::ValuesIn(cases()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Case, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Walked" : "");
                         });

TEST(OutsideBoard, AListLinkedInsideTheBoardIsRewrittenThroughTheLink) {
#ifdef _WIN32
  GTEST_SKIP() << "std::filesystem makes no symbolic links on Windows (not_supported)";
#else
  OutsideBoard fixture;
  fixture.board.file("bbs/c/KEEP/GEN.LST", fileLines({entry("A.ZIP", "1", "03-01-95", "an upload")}));
  // Counted from bbs/LISTS, this leads to bbs/c/KEEP, which is inside the board.
  fixture.link("LISTS/GEN.LST", "../c/KEEP/GEN.LST");
  RunResult result = fixture.board.run({"/Q"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Had the run put a new file in place of the link, the name would now be a regular file and the
  // list in KEEP would still be the old one.
  EXPECT_TRUE(fs::is_symlink(fixture.board.path("bbs/LISTS/GEN.LST")));
  std::string list = fixture.board.read("bbs/c/KEEP/GEN.LST");
  EXPECT_EQ(list, listHeader(fixture.board.setup, "", "General", true, 1, 0, 1) +
                      fileLines({entry("A.ZIP", "1", "03-01-95", "an upload")}));
#endif
}

TEST(OutsideBoard, TheBuiltProgramRunAsItIsLeavesALinkedListAlone) {
#ifdef _WIN32
  GTEST_SKIP() << "std::filesystem makes no symbolic links on Windows (not_supported)";
#else
  OutsideBoard fixture;
  fixture.link("LISTS/GEN.LST", fixture.outside("VICTIM"));
  setModified(fixture.outside("VICTIM"), 1995, 3, 20);
  TreeSnapshot before = snapshotOf(fixture.outside());
  // Starts the program itself in the home folder, so nothing from board.setup reaches it, and
  // expects the same message and note as the runs above.
  RunResult result = execProgram(fixture.board.path("bbs"), {"FORUMS.DAT", "/Q"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, leadsOutside);
  EXPECT_EQ(snapshotOf(fixture.outside()), before);
  EXPECT_NE(fixture.report().find(outsideNote), std::string::npos) << fixture.report();
#endif
}

}  // namespace
}  // namespace ordeline
