// Whole runs of the built program over boards with one problem each: its
// note in the status report, its one line on standard error and exit
// status 1. The nights that are no problem end 0 with nothing on standard
// error. A dry run gives the status and the lines of what it can see
// without writing.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <pwd.h>
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support/host_files.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;
namespace fs = std::filesystem;

const std::string gen = "LISTS\\GEN.LST";
const std::string dir = "UPLOADS\\GEN\\";
const std::string marked = " marked as \xAEOFFLINE\xAF";

// One forum over UPLOADS\GEN, which holds A.ZIP; its list names A.ZIP and
// GONE.ZIP, whose file is gone.
void baseBoard(Board& board) {
  generalForum(board, {"A.ZIP"});
  board.file("LISTS/GEN.LST",
             fileLines({entry("A.ZIP", "1", "05-31-94", "here"), entry("GONE.ZIP", "2", "05-31-94", "gone")}));
}

void withoutUploads(Board& board) { fs::remove_all(board.path("UPLOADS")); }

// The status report after its header, which the built program dates by
// the real clock.
std::string sectionsOf(const Board& board, const std::string& report = "ORDELINE.TXT") {
  return board.read(report).substr(reportHeader(board.setup, "FORUMS.DAT").size());
}

struct Night {
  const char* what;
  std::vector<std::string> switches;
  std::function<void(Board&)> prepare;  // after baseBoard
  std::string report;                   // the status report after its header
  int status;
  std::string err;  // standard error
  bool foreseen;    // a dry run sees it: the same status and lines; else 0 and none
  std::function<void(const Board&)> after = {};
};

void expectNight(const Night& night) {
  SCOPED_TRACE(night.what);
  Board board;
  baseBoard(board);
  night.prepare(board);
  std::vector<std::string> arguments = {"FORUMS.DAT"};
  arguments.insert(arguments.end(), night.switches.begin(), night.switches.end());

  std::vector<std::string> dryArguments = arguments;
  dryArguments.push_back("--dry-run");
  RunResult dry = execProgram(board.dir.path(), dryArguments);
  EXPECT_EQ(dry.status, night.foreseen ? night.status : 0);
  EXPECT_EQ(dry.err, night.foreseen ? night.err : "");
  EXPECT_FALSE(board.exists("ORDELINE.TXT"));

  RunResult real = execProgram(board.dir.path(), arguments);
  EXPECT_EQ(real.status, night.status);
  EXPECT_EQ(real.err, night.err);
  EXPECT_EQ(sectionsOf(board), night.report);
  if (night.after) night.after(board);
}

TEST(ExitStatus, EachProblemOfTheNightGivesItsNoteItsLineAndStatusOne) {
  const Night nights[] = {
      {"a list that is not there and cannot be created", {},
       [](Board& board) { board.forums({forumRecord("General", "", "UPLOADS\\GEN", "NOWHERE\\GEN.LST")}); },
       areaSection("NOWHERE\\GEN.LST", dir, {"Can't find NOWHERE\\GEN.LST"}), 1,
       "ordeline: NOWHERE\\GEN.LST: not found: left as it is\n", true},
      // The write bits decide, for root too.
      {"a read-only list", {}, [](Board& board) { testing::makeReadOnly(board.path("LISTS/GEN.LST")); },
       areaSection(gen, dir, {gen + " is read-only: left as it is"}), 1,
       "ordeline: LISTS\\GEN.LST: read-only: left as it is\n", true},
      // Five entry lines, counted to the end; the marks it would have made
      // are never noted.
      {"a list too large", {},
       [](Board& board) {
         board.file("ORDELINE.CFG", "EntryLimit = 3\r\n");
         board.file("LISTS/GEN.LST",
                    fileLines({entry("A.ZIP", "1", "05-31-94", "here"), entry("B.ZIP", "1", "05-31-94", "gone"),
                               "  | more of B", entry("C.ZIP", "1", "05-31-94", "gone"),
                               entry("D.ZIP", "1", "05-31-94", "gone"), entry("E.ZIP", "1", "05-31-94", "gone")}));
       },
       areaSection(gen, dir, {gen + " Is Too Large To Process"}), 1,
       "ordeline: LISTS\\GEN.LST: 5 entries, EntryLimit is 3: left as it is\n", true},
      // Only the write meets it: a dry run cannot foresee it.
      {"a rewrite that fails", {}, [](Board& board) { board.folder("LISTS/.GEN.LST.ordeline/blocker"); },
       areaSection(gen, dir, {"GONE.ZIP" + marked, "Can't write LISTS\\GEN.LST"}), 1,
       "ordeline: LISTS\\GEN.LST: cannot be written (is a directory): the old list is kept\n", false},
      {"an area directory that is not there", {}, withoutUploads,
       areaSection(gen, dir, {dir + " not found: nothing deleted", "A.ZIP" + marked, "GONE.ZIP" + marked, "File was sorted"}),
       1, "ordeline: UPLOADS\\GEN\\: not there: 2 entries marked\n", true},
      {"an area directory that is not there, with /D", {"/D"}, withoutUploads,
       areaSection(gen, dir, {dir + " not found: nothing deleted", "A.ZIP" + marked, "GONE.ZIP" + marked, "File was sorted"}),
       1, "ordeline: UPLOADS\\GEN\\: not there: 2 entries marked, nothing deleted\n", true},
      // With /S the count is of the entries whose file was not found.
      {"an area directory that is not there, with /S", {"/S"}, withoutUploads,
       areaSection(gen, dir, {dir + " not found: nothing deleted", "Can't Find A.ZIP. Skipped",
                              "Can't Find GONE.ZIP. Skipped", "File was sorted"}),
       1, "ordeline: UPLOADS\\GEN\\: not there: 2 entries left as they are\n", true},
      {"an empty area directory, with /D", {"/D"}, [](Board& board) { fs::remove(board.path("UPLOADS/GEN/A.ZIP")); },
       areaSection(gen, dir, {dir + " holds no files: nothing deleted", "A.ZIP" + marked, "GONE.ZIP" + marked,
                              "File was sorted"}),
       1, "ordeline: UPLOADS\\GEN\\: not there: 2 entries marked, nothing deleted\n", true},
      {"an area directory on a drive that is out", {},
       [](Board& board) {
         board.file("ORDELINE.CFG", "Drive D = cdrom\r\n");
         board.forums({forumRecord("General", "", "D:\\GEN", "LISTS\\GEN.LST")});
       },
       areaSection(gen, "D:\\GEN\\",
                   {"D:\\GEN\\ not found: nothing deleted", "A.ZIP" + marked, "GONE.ZIP" + marked, "File was sorted"}),
       1,
       "ordeline: drive D: cdrom is not there: its areas are treated as out\n"
       "ordeline: D:\\GEN\\: not there: 2 entries marked\n",
       true},
      {"an area list that cannot be read", {},
       [](Board& board) {
         board.forums({forumRecord("General", "AREAS\\BAD.ARE", "UPLOADS\\GEN", "LISTS\\GEN.LST")});
         board.folder("AREAS/BAD.ARE");
       },
       areaSection(gen, dir, {"GONE.ZIP" + marked, "File was sorted"}) + fileLines({"", " CAN'T FIND AREAS\\BAD.ARE"}),
       1, "ordeline: AREAS\\BAD.ARE: cannot be read (is a directory)\n", true},
  };
  for (const Night& night : nights) expectNight(night);
}

// No problem, however much was done: exit 0 and nothing on standard error.
TEST(ExitStatus, NightsWithoutAProblemEndWithStatusZeroAndNothingOnStandardError) {
  auto emptyList = [](Board& board) { board.file("LISTS/GEN.LST", ""); };
  const Night nights[] = {
      {"entries marked", {}, [](Board&) {}, areaSection(gen, dir, {"GONE.ZIP" + marked, "File was sorted"}), 0, "",
       true},
      {"entries skipped with /S", {"/S"}, [](Board&) {},
       areaSection(gen, dir, {"Can't Find GONE.ZIP. Skipped", "File was sorted"}), 0, "", true},
      {"entries deleted with /D", {"/D"}, [](Board&) {},
       areaSection(gen, dir, {"GONE.ZIP was deleted from list", "File was sorted"}), 0, "", true},
      {"entries added with /A", {"/A"}, [](Board& board) { board.file("UPLOADS/GEN/NEW.ZIP", "new"); },
       areaSection(gen, dir, {"GONE.ZIP" + marked, "NEW.ZIP is not in listing", "NEW.ZIP was added to listing",
                              "File was sorted"}),
       0, "", true},
      {"an entry restored", {},
       [](Board& board) {
         datedFile(board, "UPLOADS/GEN/A.ZIP", 1, 1995, 3, 31);
         board.file("LISTS/GEN.LST", fileLines({offlineEntry("A.ZIP", "05-31-94", "back again")}));
       },
       areaSection(gen, dir, {"A.ZIP was restored", "File was sorted"}), 0, "", true,
       [](const Board& board) {
         EXPECT_EQ(listBody(board.read("LISTS/GEN.LST")),
                   std::vector<std::string>{entry("A.ZIP", "1", "03-31-95", "back again")});
       }},
      {"a missing list created in its directory", {}, [](Board& board) { fs::remove(board.path("LISTS/GEN.LST")); },
       areaSection(gen, dir, {"A.ZIP is not in listing", "File was sorted"}), 0, "", true,
       [](const Board& board) { EXPECT_TRUE(board.exists("LISTS/GEN.LST")); }},
      {"a missing area list created and removed", {},
       [](Board& board) {
         board.forums({forumRecord("General", "AREAS\\NEW.ARE", "UPLOADS\\GEN", "LISTS\\GEN.LST")});
         board.folder("AREAS");
       },
       areaSection(gen, dir, {"GONE.ZIP" + marked, "File was sorted"}), 0, "", true,
       [](const Board& board) { EXPECT_FALSE(board.exists("AREAS/NEW.ARE")); }},
      {"a size beyond 32 bits", {},
       [](Board& board) { board.file("LISTS/GEN.LST", fileLines({"A.ZIP        5000000000  05-31-94  a disc image"})); },
       areaSection(gen, dir, {"File was sorted"}), 0, "", true},
      {"an area directory that is not there, no entry missing", {},
       [&](Board& board) {
         withoutUploads(board);
         emptyList(board);
       },
       areaSection(gen, dir, {"File was sorted"}), 0, "", true},
      {"an empty area directory with /D, no entry missing", {"/D"},
       [&](Board& board) {
         fs::remove(board.path("UPLOADS/GEN/A.ZIP"));
         emptyList(board);
       },
       areaSection(gen, dir, {"File was sorted"}), 0, "", true},
  };
  for (const Night& night : nights) expectNight(night);
}

// The disk fills after the report's header: its lines are lost, said once
// with the report's DOS path, and the lists are maintained all the same.
TEST(ExitStatus, ReportLinesLostAreSaidOnceAndTheListsAreMaintained) {
#ifdef _WIN32
  GTEST_SKIP() << "the full disk is RLIMIT_FSIZE on the built program: Windows has none (failing Disks stage it in DiskFault, TextFileTest and Faults)";
#else
  constexpr rlim_t limit = 1500;
  auto build = [](Board& board) {
    board.file("ORDELINE.CFG", "Drive C = c\r\nReportDir = C:\\BBS\\REPORTS\r\n");
    board.forums({forumRecord("General", "", "C:\\BBS\\UPLOADS", "C:\\BBS\\GEN.LST")});
    board.file("c/BBS/UPLOADS/STAY.ZIP", "x");
    board.folder("c/BBS/REPORTS");
    // Forty entries whose files are gone: with /D forty notes, and a list
    // that shrinks to its header.
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) {
      lines.push_back(entry("GONE" + std::to_string(1000 + i) + ".ZIP", "1", "05-31-94", "gone"));
    }
    board.file("c/BBS/GEN.LST", fileLines(lines));
  };
  Board reference, board;
  build(reference);
  build(board);
  ASSERT_EQ(execProgram(reference.dir.path(), {"FORUMS.DAT", "/D", "/Q"}).status, 0);
  ASSERT_GT(reference.read("c/BBS/REPORTS/ORDELINE.TXT").size(), limit);

  RunResult result = execProgramWithFileLimit(board.dir.path(), {"FORUMS.DAT", "/D", "/Q"}, limit);
  EXPECT_EQ(result.status, 1);
  // The limit stands for the full disk: the host tells it as a file too large.
  EXPECT_EQ(result.err, "ordeline: C:\\BBS\\REPORTS\\ORDELINE.TXT: file too large: report lines lost\n");
  // The two runs' clocks are the host's: their dated lines are left aside.
  const std::size_t header = reportHeader(board.setup, "FORUMS.DAT").size();
  EXPECT_EQ(sectionsOf(board, "c/BBS/REPORTS/ORDELINE.TXT"),
            sectionsOf(reference, "c/BBS/REPORTS/ORDELINE.TXT").substr(0, limit - header));
  for (const char* file : {"c/BBS/GEN.LST", "c/BBS/REPORTS/NEWFILES.DAT"}) {
    EXPECT_EQ(withoutDateLine(board.read(file)), withoutDateLine(reference.read(file))) << file;
  }
#endif
}

#ifndef _WIN32
std::string userName(uid_t user) {
  struct passwd* entry = ::getpwuid(user);
  return entry != nullptr ? entry->pw_name : std::to_string(user);
}
#endif

// Files the run may not write or read. As root the run is taken on by
// nobody, the board handed to it but the file in question, which stays
// root's; as anyone else the file is the test's own.
TEST(ExitStatus, FilesTheRunsUserMayNotWriteOrReadAreNamedWithTheUserAndTheOwner) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX owners and mode bits, and a run as nobody: no Windows counterpart";
#else
  const bool root = ::geteuid() == 0;
  const HostUser nobody{65534, 65534};
  if (root && !mayRunAs(nobody)) GTEST_SKIP() << "the host does not let the test run as another user";
  const std::string runner = userName(root ? nobody.user : ::geteuid());
  const std::string denied = "permission denied; running as " + runner + ", the file belongs to " + userName(::geteuid());
  struct Case {
    const char* what;
    const char* areaList;  // the forum's
    const char* file;      // the file refused, relative to the board
    mode_t mode;           // its write bits are not all clear: it is no read-only file
    std::string report;
    std::string err;
  } cases[] = {
      {"a list that cannot be written", "", "LISTS/GEN.LST", 0420,
       areaSection(gen, dir, {gen + " cannot be written: left as it is"}),
       "ordeline: LISTS\\GEN.LST: cannot be written (" + denied + "): left as it is\n"},
      {"a list that cannot be read", "", "LISTS/GEN.LST", 0222, areaSection(gen, dir, {"Can't read LISTS\\GEN.LST"}),
       "ordeline: LISTS\\GEN.LST: cannot be read (" + denied + "): left as it is\n"},
      {"an area list that cannot be read", "AREAS\\GEN.ARE", "AREAS/GEN.ARE", 0220,
       areaSection(gen, dir, {"GONE.ZIP" + marked, "File was sorted"}) + fileLines({"", " CAN'T FIND AREAS\\GEN.ARE"}),
       "ordeline: AREAS\\GEN.ARE: cannot be read (" + denied + ")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    baseBoard(board);
    board.forums({forumRecord("General", c.areaList, "UPLOADS\\GEN", "LISTS\\GEN.LST")});
    board.file("AREAS/GEN.ARE", fileLines({"LISTS\\OTHER.LST,Other,UPLOADS\\GEN"}));
    const std::string before = board.read(c.file);
    if (root) {
      ASSERT_EQ(::chown(board.dir.path().c_str(), nobody.user, nobody.group), 0);
      for (const auto& item : fs::recursive_directory_iterator(board.dir.path())) {
        ASSERT_EQ(::lchown(item.path().c_str(), nobody.user, nobody.group), 0);
      }
      ASSERT_EQ(::chown(board.path(c.file).c_str(), ::geteuid(), ::getegid()), 0);
    }
    ASSERT_EQ(::chmod(board.path(c.file).c_str(), c.mode), 0);

    RunResult result = root ? execProgramAs(nobody, board.dir.path(), {"FORUMS.DAT", "/Q"})
                            : execProgram(board.dir.path(), {"FORUMS.DAT", "/Q"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(sectionsOf(board), c.report);
    ASSERT_EQ(::chmod(board.path(c.file).c_str(), 0644), 0);
    EXPECT_EQ(board.read(c.file), before);
  }
#endif
}

}  // namespace
}  // namespace ordeline
