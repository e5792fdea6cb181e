// /D over an area whose directory is not there, or holds no file that a
// listing shows: an outage, not a set of deleted files. Its entries are
// marked, never deleted, until it is back.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "report/status_report.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

std::string areaReport(const Board& board, const std::string& directory, const std::vector<std::string>& notes,
                       const std::string& listPath = "LISTS\\GEN.LST") {
  std::vector<std::string> lines = {"", areaLine(listPath, directory)};
  for (const std::string& text : notes) lines.push_back(note(text));
  lines.push_back(note("File was sorted"));
  return reportHeader(board.setup, "FORUMS.DAT") + fileLines(lines);
}

std::string listBody(const Board& board, std::string_view listFile = "LISTS/GEN.LST") {
  std::string list = board.read(listFile);
  std::size_t at = 0;
  for (int line = 0; line < 12; ++line) at = list.find("\r\n", at) + 2;
  return list.substr(at);
}

TEST(DirectoryOutage, DeleteSwitchMarksEveryEntryOfAnAreaWhoseDirectoryCannotBeOpened) {
  struct Case {
    const char* what;
    const char* uploadDir;  // as the forum holds it
    const char* shown;      // as the area holds it
    void (*prepare)(Board&);
  } cases[] = {
      {"missing directory", "UPLOADS\\gone", "UPLOADS\\gone\\", [](Board&) {}},
      {"a file in its place", "UPLOADS\\GEN", "UPLOADS\\GEN\\", [](Board& b) { b.file("UPLOADS/GEN", "a file"); }},
      {"unmapped drive", "e:\\FILES", "e:\\FILES\\", [](Board&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.forums({forumRecord("General", "", c.uploadDir, "LISTS\\GEN.LST")});
    c.prepare(board);
    const std::string a = entry("A.ZIP", "10", "05-31-94", "Ay"), b = entry("B.ZIP", "20", "05-31-94", "Bee");
    const std::string oldC = offlineEntry("C.ZIP", "05-31-94", "marked last night");
    board.file("LISTS/GEN.LST", fileLines({a, "   | more about A", b, oldC}));
    const std::string marked = fileLines({offlineEntry("A.ZIP", "05-31-94", "Ay"), pad33 + "more about A",
                                          offlineEntry("B.ZIP", "05-31-94", "Bee"), oldC});

    // Every night of the outage says so on standard error, with the
    // entries it keeps marked.
    const std::string outageLine = "ordeline: " + std::string(c.shown) + ": not there: 3 entries marked, nothing deleted\n";
    RunResult first = board.run({"/D", "/Q"});
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.err, outageLine);
    EXPECT_EQ(listBody(board), marked);
    EXPECT_EQ(board.read("ORDELINE.TXT"),
              areaReport(board, c.shown,
                         {std::string(c.shown) + " not found: nothing deleted", "A.ZIP marked as \xAEOFFLINE\xAF",
                          "B.ZIP marked as \xAEOFFLINE\xAF"}));

    // The second night of the outage: the entries are marked already, and
    // the note says again why nothing is deleted.
    RunResult second = board.run({"/D", "/Q"});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, outageLine);
    EXPECT_EQ(listBody(board), marked);
    EXPECT_EQ(board.read("ORDELINE.TXT"),
              areaReport(board, c.shown, {std::string(c.shown) + " not found: nothing deleted"}));
  }
}

TEST(DirectoryOutage, WhenTheDirectoryIsBackPresentFilesAreRestoredAndOnlyTheRestDeleted) {
  Board board;
  board.forums({forumRecord("General", "", "UPLOADS\\GEN", "LISTS\\GEN.LST")});
  board.file("LISTS/GEN.LST", fileLines({entry("A.ZIP", "10", "05-31-94", "Ay"), entry("B.ZIP", "20", "05-31-94", "Bee")}));
  ASSERT_EQ(board.run({"/D", "/Q"}).status, 1);
  ASSERT_EQ(listBody(board), fileLines({offlineEntry("A.ZIP", "05-31-94", "Ay"), offlineEntry("B.ZIP", "05-31-94", "Bee")}));

  datedFile(board, "UPLOADS/GEN/A.ZIP", 1024, 1995, 3, 15);
  RunResult back = board.run({"/D", "/Q"});
  ASSERT_EQ(back.status, 0);
  EXPECT_EQ(back.err, "");
  EXPECT_EQ(listBody(board), fileLines({entry("A.ZIP", "1024", "03-15-95", "Ay")}));
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            areaReport(board, "UPLOADS\\GEN\\", {"A.ZIP was restored", "B.ZIP was deleted from list"}));
}

// An unmounted disc or share leaves its mount point as an empty directory:
// a directory that holds no file a listing shows is an outage too.
TEST(DirectoryOutage, DeleteSwitchMarksEveryEntryOfADirectoryWithoutFilesOfTheArea) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    const char* listPath;  // as the forum holds it
    void (*prepare)(Board&);
    std::vector<std::string> notes;  // of the comparison, after the marking's
  } cases[] = {
      {"empty", "LISTS\\GEN.LST", [](Board&) {}, {}},
      {"only sub-folders, one holding a listed file", "LISTS\\GEN.LST",
       [](Board& b) {
         b.folder("UPLOADS/GEN/SUB");
         b.file("UPLOADS/GEN/OLD/A.ZIP", "in a sub-folder");
       },
       {}},
      {"only dot files and long names", "LISTS\\GEN.LST",
       [](Board& b) {
         b.file("UPLOADS/GEN/.hidden", "x");
         b.file("UPLOADS/GEN/A.ZIP.part", "x");
       },
       {".hidden has no DOS name: not listed", "A.ZIP.part has no DOS name: not listed"}},
      // No links or named pipes on Windows.
#ifndef _WIN32
      {"only a link to a folder and a dangling link", "LISTS\\GEN.LST",
       [](Board& b) {
         b.folder("ELSEWHERE");
         fs::create_symlink(b.path("ELSEWHERE"), b.path("UPLOADS/GEN/LINKDIR"));
         fs::create_symlink(b.path("NOWHERE.ZIP"), b.path("UPLOADS/GEN/A.ZIP"));
       },
       {}},
      {"only a pipe", "LISTS\\GEN.LST", [](Board& b) { ASSERT_EQ(::mkfifo(b.path("UPLOADS/GEN/PIPE").c_str(), 0600), 0); }, {}},
#endif
      // A DOS program's listing file is no upload; the comparison still
      // names one that is not the current directory's.
      {"only a _1.2", "LISTS\\GEN.LST", [](Board& b) { b.file("UPLOADS/GEN/_1.2", "a listing"); },
       {"_1.2 is not in listing"}},
      {"only the list itself", "UPLOADS\\GEN\\GEN.LST", [](Board&) {}, {}},
#ifndef _WIN32
      {"only the list, by a link to its long name", "UPLOADS\\GEN\\GEN.LST",
       [](Board& b) {
         fs::rename(b.path("UPLOADS/GEN/GEN.LST"), b.path("UPLOADS/GEN/Files of the area.txt"));
         fs::create_symlink("Files of the area.txt", b.path("UPLOADS/GEN/GEN.LST"));
       },
       {}},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.forums({forumRecord("General", "", "UPLOADS\\GEN", c.listPath)});
    board.folder("UPLOADS/GEN");
    std::string listFile = c.listPath;
    std::replace(listFile.begin(), listFile.end(), '\\', '/');
    const std::string a = entry("A.ZIP", "10", "05-31-94", "Ay"), b = entry("B.ZIP", "20", "05-31-94", "Bee");
    board.file(listFile, fileLines({a, b}));
    c.prepare(board);

    RunResult result = board.run({"/D", "/Q"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ordeline: UPLOADS\\GEN\\: not there: 2 entries marked, nothing deleted\n");
    EXPECT_EQ(listBody(board, listFile),
              fileLines({offlineEntry("A.ZIP", "05-31-94", "Ay"), offlineEntry("B.ZIP", "05-31-94", "Bee")}));
    std::vector<std::string> notes = {"UPLOADS\\GEN\\ holds no files: nothing deleted",
                                      "A.ZIP marked as \xAEOFFLINE\xAF", "B.ZIP marked as \xAEOFFLINE\xAF"};
    notes.insert(notes.end(), c.notes.begin(), c.notes.end());
    EXPECT_EQ(board.read("ORDELINE.TXT"), areaReport(board, "UPLOADS\\GEN\\", notes, c.listPath));
  }
}

// One file of the area is enough: the rest are deleted as ever, whatever
// name the file goes by on the host and however it is reached.
TEST(DirectoryOutage, ADirectoryWithOneFileOfTheAreaLosesTheEntriesOfGoneFiles) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*prepare)(Board&);
    const char* shown;  // the file as the comparison names it
  } cases[] = {
      {"a file", [](Board& b) { b.file("UPLOADS/GEN/KEEP.ZIP", "x"); }, "KEEP.ZIP"},
      {"a file of a small-letter name", [](Board& b) { b.file("UPLOADS/GEN/keep.zip", "x"); }, "KEEP.ZIP"},
#ifndef _WIN32
      {"a link to a file", [](Board& b) {
         b.file("ELSEWHERE/REAL.ZIP", "x");
         fs::create_symlink(b.path("ELSEWHERE/REAL.ZIP"), b.path("UPLOADS/GEN/KEEP.ZIP"));
       }, "KEEP.ZIP"},
#endif
      // Sorted after the folders, the dot files and the list: all are passed over.
      {"a file among what is no file of the area", [](Board& b) {
         b.folder("UPLOADS/GEN/AAA");
         b.file("UPLOADS/GEN/.hidden", "x");
         b.file("UPLOADS/GEN/ZZZ.ZIP", "x");
       }, "ZZZ.ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.forums({forumRecord("General", "", "UPLOADS\\GEN", "UPLOADS\\GEN\\GEN.LST")});
    board.folder("UPLOADS/GEN");
    board.file("UPLOADS/GEN/GEN.LST", fileLines({entry("A.ZIP", "10", "05-31-94", "Ay")}));
    c.prepare(board);
    ASSERT_EQ(board.run({"/D", "/Q"}).status, 0);
    EXPECT_EQ(listBody(board, "UPLOADS/GEN/GEN.LST"), "");
    std::vector<std::string> notes = {"A.ZIP was deleted from list", std::string(c.shown) + " is not in listing"};
    if (board.exists("UPLOADS/GEN/.hidden")) notes.push_back(".hidden has no DOS name: not listed");
    EXPECT_EQ(board.read("ORDELINE.TXT"), areaReport(board, "UPLOADS\\GEN\\", notes, "UPLOADS\\GEN\\GEN.LST"));
  }
}

}  // namespace
}  // namespace ordeline
