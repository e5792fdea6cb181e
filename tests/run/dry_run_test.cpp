// --dry-run over a board on which the run marks, restores, deletes and adds:
// it shows, under a line saying it is a dry run, the report that the same
// run writes, and leaves every file of the board as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <locale.h>

#include <map>

#include "text/code_page.h"
#include "run/command_line.h"
#include "support/host_files.h"
#include "support/list_fixtures.h"
#include "support/tree_snapshot.h"

namespace ordeline {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Everything of a folder that a change could touch: for the folder and each
// entry below it, its kind and permission bits, size and modification time
// to the nanosecond, and its bytes (a link's target).
#ifdef _WIN32
// No lstat on Windows: the snapshot of the tests' support, entry by entry.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& [name, entry] : snapshotOf(root)) {
    entries[name] = std::to_string(entry.mode) + " " + std::to_string(entry.modified) + " " + entry.content;
  }
  return entries;
}
#else
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> entries;
  auto add = [&](const fs::path& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) throw std::runtime_error("cannot stat " + testing::hostPathOf(path));
    std::string facts = std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
                        std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
    if (S_ISREG(status.st_mode)) facts += " " + readBytes(path);
#pragma GCC diagnostic pop
    if (S_ISLNK(status.st_mode)) facts += " -> " + testing::hostPathOf(fs::read_symlink(path));
    entries[testing::hostPathOf(path.lexically_relative(root))] = facts;
  };
  add(root);
  for (const auto& item : fs::recursive_directory_iterator(root)) add(item.path());
  return entries;
}
#endif

// The board: an uploads list with an entry whose file is gone, an off-line
// one whose file is back, an unlisted file and one without a DOS name; an
// uploads list over a directory without files; an uploads list that does not
// exist yet; an area list naming a read-only list and one in a missing
// folder; an area list that does not exist (created and deleted again) and
// one in a missing folder. Old report files, a stale _1.2 and a killed
// rewrite's leftover stand beside them.
void buildBoard(Board& board) {
  board.forums({forumRecord("Uploads", "", "UP", "UP.LST"), forumRecord("Bare", "", "BARE", "BARE.LST"),
                forumRecord("Fresh", "", "FRESH", "FRESH.LST"),
                forumRecord("Areas", "AREAS.ARE", "", ""), forumRecord("Empty", "EMPTY.ARE", "", ""),
                forumRecord("Lost", "NOWHERE\\LOST.ARE", "", "")});
  board.file("UP.LST", fileLines({"\xC4\xC4 an old header \xC4\xC4", entry("KEPT.ZIP", "3", "01-02-95", "stays as it is"),
                                  entry("GONE.ZIP", "1234", "01-02-95", "its file is gone"),
                                  "                                 | and a continuation line",
                                  offlineEntry("BACK.ZIP", "01-02-95", "its file is back")}));
  board.file("UP/KEPT.ZIP", "abc");
  board.file("UP/BACK.ZIP", "12345");
  board.file("UP/NEWONE.ZIP", "1234567");
  board.file("UP/My Holiday Pictures.zip", "12");
  board.folder("BARE/SUB");
  board.file("BARE.LST", fileLines({entry("MOUNTED.ZIP", "9", "01-02-95", "on a disc that is out")}));
  board.file("FRESH/FIRST.ZIP", "1");
  board.file("AREAS.ARE", fileLines({"FILES.LST,Files,FILES", "NODIR\\X.LST,Nothing,FILES"}));
  board.file("FILES.LST", fileLines({entry("DOC.TXT", "2", "03-01-95", "read-only list")}));
  board.file("FILES/DOC.TXT", "xy");
  board.file("FILES/EXTRA.TXT", "x");
  fs::permissions(board.path("FILES.LST"), fs::perms::owner_read | fs::perms::group_read);
  board.file("ORDELINE.TXT", "an old report\r\n");
  board.file("NEWFILES.DAT", "an old new-files list\r\n");
  board.file("_1.2", "a stale listing\r\n");
  board.file(".UP.LST.ordeline", "a killed rewrite's leftover\r\n");
  for (const auto& item : fs::recursive_directory_iterator(board.dir.path())) {
    if (item.is_regular_file()) setModified(item.path(), 1995, 3, 20);
  }
}

// What a dry run's output begins with, before the report.
const std::string dryRunLine = "Dry run: nothing was changed. The status report this run would write:\n";

// File text as console text, its header's run time put aside.
std::string timeless(std::string text, bool fromFile) {
  if (fromFile) {
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.replace(at, 2, "\n");
#pragma GCC diagnostic pop
  }
  std::string mark = "last run at ";
  std::size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at + mark.size(), text.find('\n', at) - at - mark.size(), "(time)");
  return text;
}

TEST(DryRun, ShowsTheReportOfTheRunAndLeavesTheBoardAsItWas) {
  struct Case {
    std::vector<std::string> switches;  // of the real run
    std::vector<std::string> dryRun;    // the same with the option, somewhere
    std::vector<std::string> notes;     // of UP.LST, which the report must hold
    std::string outage;                 // the night's first problem, if any
  } cases[] = {
      {{"FORUMS.DAT", "/A"}, {"-n", "FORUMS.DAT", "/A"},
       {"GONE.ZIP marked as \xAEOFFLINE\xAF", "BACK.ZIP was restored", "NEWONE.ZIP was added to listing",
        "My Holiday Pictures.zip has no DOS name: not listed", "MOUNTED.ZIP marked as \xAEOFFLINE\xAF"},
       ""},
      {{"FORUMS.DAT", "/D", "/A", "/Q"}, {"FORUMS.DAT", "/D", "--dry-run", "/A", "/Q"},
       {"GONE.ZIP was deleted from list", "BACK.ZIP was restored", "NEWONE.ZIP was added to listing",
        "My Holiday Pictures.zip has no DOS name: not listed", "BARE\\ holds no files: nothing deleted",
        "MOUNTED.ZIP marked as \xAEOFFLINE\xAF"},
       "ordeline: BARE\\: not there: 1 entry marked, nothing deleted\n"},
  };
  // What the real run meets, the dry run sees without writing: the same
  // lines on standard error, and the same exit status.
  const std::string problems = "ordeline: FILES.LST: read-only: left as it is\n"
                               "ordeline: NODIR\\X.LST: not found: left as it is\n"
                               "ordeline: NOWHERE\\LOST.ARE: cannot be read (no such directory \"NOWHERE\")\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(commandTail(c.dryRun));
    Board board;
    buildBoard(board);
    auto before = tree(board.dir.path());

    RunResult dry = execProgram(board.dir.path(), c.dryRun);
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(dry.err, c.outage + problems);
    EXPECT_EQ(tree(board.dir.path()), before);

    RunResult real = execProgram(board.dir.path(), c.switches);
    EXPECT_EQ(real.status, 1);
    EXPECT_EQ(real.err, c.outage + problems);
    std::string report = board.read("ORDELINE.TXT");
    EXPECT_EQ(timeless(dry.out, false), dryRunLine + timeless(report, true));

    // The real run did what the dry run shows.
    for (const std::string& text : c.notes) EXPECT_NE(report.find(note(text) + "\r\n"), std::string::npos) << text;
    EXPECT_NE(report.find(" CAN'T FIND NOWHERE\\LOST.ARE\r\n"), std::string::npos);
    EXPECT_NE(board.read("UP.LST").find(entry("BACK.ZIP", "5", "03-20-95", "its file is back")), std::string::npos);
    EXPECT_TRUE(board.exists("FRESH.LST"));
    EXPECT_FALSE(board.exists("EMPTY.ARE"));
    EXPECT_FALSE(board.exists("_1.2"));
    EXPECT_NE(tree(board.dir.path()), before);
  }
}

TEST(DryRun, ConsoleRulesApplyToTheReport) {
#ifdef _WIN32
  GTEST_SKIP() << "UTF-8 comes from the locale here; Windows shows it on a console alone, and the test reads the output from a file";
#else
  locale_t utf8Locale = ::newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  if (utf8Locale == nullptr) GTEST_SKIP() << "no UTF-8 locale installed";
  ::freelocale(utf8Locale);
  Board board;
  buildBoard(board);
  RunResult raw = execProgram(board.dir.path(), {"FORUMS.DAT", "--dry-run"});
  RunResult utf8 = execProgram(board.dir.path(), {"FORUMS.DAT", "--dry-run"}, "C.UTF-8");
  ASSERT_EQ(raw.status, 1) << raw.err;  // the board's read-only list and missing folders
  ASSERT_NE(raw.out.find('\xC4'), std::string::npos);
  EXPECT_EQ(timeless(utf8.out, false), cp437ToUtf8(timeless(raw.out, false)));
#endif
}

}  // namespace
}  // namespace ordeline
