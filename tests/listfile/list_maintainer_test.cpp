// Whole runs over small boards: reading, sorting and rewriting list files.

#include "listfile/list_maintainer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "text/text.h"
#include "report/status_report.h"
#include "support/board.h"
#include "support/forum_file.h"
#include "support/host_files.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using testing::Board;
using testing::entry;
using testing::generalForum;
using testing::generalSection;
using testing::note;
using testing::pad33;
using testing::fileLines;
using testing::forumRecord;
using testing::listHeader;
using testing::reportHeader;

TEST(ListMaintainer, ReadsTheListFormatAndRewritesItSorted) {
  Board board;
  generalForum(board, {"ZIP.ZIP", "4DOS.ZIP", "!README.TXT"});
  board.file("ORDELINE.CFG", "BoardName = Harbour Light\n");
  // Under ZIP.ZIP the marker and the blanks after it are taken away: "|  Second line" gives
  // "Second line", "| | x" gives "| x", and a lone "|" gives an empty text. The two blank lines
  // add nothing. The line of \xC4 is dropped without ending the entry, so the tabbed line still
  // belongs to lowercase.txt.
  board.file("LISTS/GEN.LST",
             fileLines({"*** Files of the Harbour ***",
                        "* another header line from some other program",
                        "   FILES FOR DOWNLOAD",  // ends the header; belongs to no entry
                        "   | lost as well",
                        entry("ZIP.ZIP", "1200", "05-31-94", "Zipper"),
                        "   |  Second line",
                        "   | | x",
                        "   |",
                        "",
                        "   ",
                        "lowercase.txt     12  05-31-94 an entry too; its file is gone",
                        std::string(20, '\xC4'),
                        "\tTabbed line",
                        entry("!README.TXT", "700", "01-01-95", "Read me"),
                        entry("4DOS.ZIP", "12,345", "02-02-95", "Four")}));
  testing::RunResult result = board.run();
  ASSERT_EQ(result.status, 0) << result.err;

  // In the byte count the 12 comes from 4DOS.ZIP, whose 12,345 is read up to the comma;
  // lowercase.txt is off-line and adds nothing. The text "| x" is written as "|| x", so that the
  // next reading can take one marker away and find it again.
  EXPECT_EQ(board.read("LISTS/GEN.LST"),
            listHeader(board.setup, "Harbour Light", "General", true, 4, 1, 700 + 12 + 1200) +
                fileLines({entry("!README.TXT", "700", "01-01-95", "Read me"),
                           entry("4DOS.ZIP", "12,345", "02-02-95", "Four"),
                           "lowercase.txt     12  05-31-94 an entry too; its file is gone", pad33 + "Tabbed line",
                           entry("ZIP.ZIP", "1200", "05-31-94", "Zipper"), pad33 + "Second line", pad33 + "|| x",
                           pad33 + "|"}));
  // The note cuts the name to twelve columns, "lowercase.tx", while the list keeps it whole.
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            reportHeader(board.setup, "FORUMS.DAT") +
                generalSection({"lowercase.tx marked as \xAEOFFLINE\xAF", "1 line that is not an entry was dropped",
                                "File was sorted"}));
  // A name that runs past column 12 is not cut by the marker: the entry
  // still names its file.
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
  // The line ends on both sides make sure the row stands on a screen line of its own.
  EXPECT_NE(result.out.find("\n" + areaRow("LISTS\\GEN.LST", "UPLOADS\\GEN\\") + "\n"), std::string::npos);
#pragma GCC diagnostic pop
  EXPECT_FALSE(board.exists("_1.2"));
}

TEST(ListMaintainer, ItsOwnOutputReadsBackUnchanged) {
  Board board;
  generalForum(board, {"A.ZIP", "B.ZIP"});
  // B.ZIP comes first, so the first run has to move entries, and the continuation lines must move
  // with theirs.
  board.file("LISTS/GEN.LST", fileLines({entry("B.ZIP", "10", "05-31-94", "Bee"), "  | more about B",
                                         "  |   indented", entry("A.ZIP", "20", "05-31-94", "Ay")}));
  ASSERT_EQ(board.run().status, 0);
  std::string first = board.read("LISTS/GEN.LST");
  ASSERT_EQ(board.run().status, 0);
  // The second run has to recognise the first run's header block and replace it, not read it as
  // entries. The comparison includes the "Last updated on" line, so both runs must see the same
  // time.
  EXPECT_EQ(board.read("LISTS/GEN.LST"), first);
  // The 33 blanks alone now mark a continuation. The extra blanks of "|   indented" went in the
  // first run, which leaves the second nothing to change.
  EXPECT_NE(first.find("\r\n" + pad33 + "more about B\r\n" + pad33 + "indented\r\n"), std::string::npos);
}

// A line of blanks alone would be skipped at the next reading and the empty text lost, so it is
// written as "|".
TEST(ListMaintainer, AnEmptyContinuationIsWrittenWithItsMarker) {
  Board board;
  generalForum(board, {"B.ZIP"});
  board.file("LISTS/GEN.LST", fileLines({entry("B.ZIP", "10", "05-31-94", "Bee"), "  | one", "  |", "  | two"}));
  ASSERT_EQ(board.run().status, 0);
  EXPECT_EQ(board.read("LISTS/GEN.LST"), listHeader(board.setup, "", "General", true, 1, 0, 10) +
                                             fileLines({entry("B.ZIP", "10", "05-31-94", "Bee"), pad33 + "one",
                                                        pad33 + "|", pad33 + "two"}));
}

TEST(ListMaintainer, UnixAndOldMacLineEndsReadAsLines) {
  for (const char* end : {"\n", "\r", "\r\n"}) {
    // The line end is a control character, so the trace shows its first character as a number: 10
    // or 13.
    SCOPED_TRACE(static_cast<int>(end[0]));
    Board board;
    generalForum(board, {"A.ZIP", "B.ZIP"});
    // The "   cont" line has no "|": leading blanks are enough to make it a continuation.
    board.file("LISTS/GEN.LST", entry("B.ZIP", "10", "05-31-94", "Bee") + end + "   cont" + end +
                                    entry("A.ZIP", "20", "05-31-94", "Ay") + end);
    ASSERT_EQ(board.run().status, 0);
    // Whatever line ends came in, the list is written with CR LF.
    EXPECT_EQ(board.read("LISTS/GEN.LST"),
              listHeader(board.setup, "", "General", true, 2, 0, 30) +
                  fileLines({entry("A.ZIP", "20", "05-31-94", "Ay"), entry("B.ZIP", "10", "05-31-94", "Bee"),
                             pad33 + "cont"}));
  }
}

TEST(ListMaintainer, SizesAddUpAsTheyAreWritten) {
  Board board;
  generalForum(board, {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"});
  // The sum is 700 from A.ZIP and 1 from B.ZIP, whose 1,500 stops at the comma; C.ZIP and D.ZIP
  // add 0, which gives the 701 below. All four still count as files.
  board.file("LISTS/GEN.LST", fileLines({entry("A.ZIP", "700", "05-31-94", "plain"),
                                         entry("B.ZIP", "1,500", "05-31-94", "comma ends the number"),
                                         "C.ZIP      ",  // 11 characters: no size columns
                                         "D.ZIP        99999999999 05-31-94 too big to count"}));
  ASSERT_EQ(board.run().status, 0);
  std::string list = board.read("LISTS/GEN.LST");
  EXPECT_EQ(list.substr(0, listHeader(board.setup, "", "General", true, 4, 0, 701).size()),
            listHeader(board.setup, "", "General", true, 4, 0, 701));
  EXPECT_NE(list.find("\r\nC.ZIP      \r\n"), std::string::npos);  // trailing blanks kept
}

// Only the file is missing here, not its folder, so the run succeeds with status 0. Compare the
// next test, where the folder is missing too.
TEST(ListMaintainer, MissingListFileIsCreatedAndWrittenAsHeaderAlone) {
  Board board;
  generalForum(board, {});
  ASSERT_EQ(board.run().status, 0);
  EXPECT_EQ(board.read("LISTS/GEN.LST"), listHeader(board.setup, "", "General", true, 0, 0, 0));
}

TEST(ListMaintainer, ListInAMissingDirectoryCannotBeFound) {
  Board board;
  // The directory is given without a closing backslash; the report and the screen are expected to
  // show it with one.
  board.forums({forumRecord("General", "", "UPLOADS\\GEN", "NOWHERE\\GEN.LST")});
  board.folder("UPLOADS/GEN");
  testing::RunResult result = board.run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ordeline: NOWHERE\\GEN.LST: not found: left as it is\n");
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            reportHeader(board.setup, "FORUMS.DAT") +
                fileLines({"", areaLine("NOWHERE\\GEN.LST", "UPLOADS\\GEN\\"), note("Can't find NOWHERE\\GEN.LST")}));
  EXPECT_NE(result.out.find(areaRow("NOWHERE\\GEN.LST", "UPLOADS\\GEN\\")), std::string::npos);
  // A missing folder is reported but not created to make room for the list.
  EXPECT_FALSE(board.exists("NOWHERE"));
}

TEST(ListMaintainer, ReadOnlyListFileIsLeftAsItIs) {
  Board board;
  generalForum(board, {"A.ZIP"});
  // The old list has no header block, so any rewrite would show in the comparison.
  std::string old = fileLines({entry("A.ZIP", "1", "05-31-94", "a")});
  board.file("LISTS/GEN.LST", old);
  testing::makeReadOnly(board.path("LISTS/GEN.LST"));
  testing::RunResult result = board.run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ordeline: LISTS\\GEN.LST: read-only: left as it is\n");
  EXPECT_EQ(board.read("LISTS/GEN.LST"), old);
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            reportHeader(board.setup, "FORUMS.DAT") + generalSection({"LISTS\\GEN.LST is read-only: left as it is"}));
}

TEST(ListMaintainer, FiveHundredEntriesAreTooManyToProcess) {
  // The limit itself is already too many: 499 entries are the most that get processed.
  for (int count : {499, 500}) {
    SCOPED_TRACE(count);
    Board board;
    std::vector<std::string> names, lines;
    for (int i = 0; i < count; ++i) {
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
      // Counting from 1000 keeps every number at four digits, so the names, F1000.ZIP to F1499.ZIP
      // at most, are already in sorted order.
      names.push_back("F" + std::to_string(1000 + i) + ".ZIP");
#pragma GCC diagnostic pop
      lines.push_back(entry(names.back(), "1", "05-31-94", "file"));
    }
    generalForum(board, names);
    board.file("LISTS/GEN.LST", fileLines(lines));
    testing::RunResult result = board.run();
    EXPECT_EQ(result.status, count == 499 ? 0 : 1);
    EXPECT_EQ(result.err, count == 499 ? "" : "ordeline: LISTS\\GEN.LST: 500 entries, EntryLimit is 500: left as it is\n");
    std::string report = board.read("ORDELINE.TXT");
    if (count == 499) {
      // Each entry has size 1, so the byte count equals the number of entries.
      EXPECT_EQ(board.read("LISTS/GEN.LST").substr(0, listHeader(board.setup, "", "General", true, 499, 0, 499).size()),
                listHeader(board.setup, "", "General", true, 499, 0, 499));
      EXPECT_EQ(report, reportHeader(board.setup, "FORUMS.DAT") + generalSection({"File was sorted"}));
    } else {
      // A refused list stays exactly as it was given, without a header block.
      EXPECT_EQ(board.read("LISTS/GEN.LST"), fileLines(lines));
      EXPECT_EQ(report, reportHeader(board.setup, "FORUMS.DAT") +
                            generalSection({"LISTS\\GEN.LST Is Too Large To Process"}));
    }
  }
}

TEST(ListMaintainer, FailedRewriteKeepsTheOldListWhole) {
  Board board;
  generalForum(board, {"B.ZIP", "A.ZIP"});
  // B.ZIP stands before A.ZIP, so a list that had been sorted or partly written would differ from
  // this text.
  std::string old = fileLines({entry("B.ZIP", "1", "05-31-94", "b"), entry("A.ZIP", "2", "05-31-94", "a")});
  board.file("LISTS/GEN.LST", old);
  // Something that is no file stands where the new list is written first.
  board.folder("LISTS/.GEN.LST.ordeline/blocker");
  // The folder in the way holds another one, so it could not simply be removed like a leftover
  // file.
  testing::RunResult result = board.run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ordeline: LISTS\\GEN.LST: cannot be written (is a directory): the old list is kept\n");
  EXPECT_EQ(board.read("LISTS/GEN.LST"), old);
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            reportHeader(board.setup, "FORUMS.DAT") + generalSection({"Can't write LISTS\\GEN.LST"}));
}

TEST(ListMaintainer, RewriteKeepsPermissionsAndReplacesALinkedFile) {
#ifdef _WIN32
  GTEST_SKIP() << "std::filesystem makes no symbolic links on Windows (not_supported); and no mode bits to keep";
#else
  Board board;
  generalForum(board, {"A.ZIP"});
  board.file("SHARED/REAL.LST", fileLines({entry("A.ZIP", "2", "05-31-94", "a")}));
  // With the common umask of 022 a new file would get 0644, so finding 0640 afterwards shows that
  // the mode was carried over.
  chmod(board.path("SHARED/REAL.LST").c_str(), 0640);
  // A relative link target is resolved from the folder that holds the link, so this one starts
  // from LISTS.
  std::filesystem::create_symlink("../SHARED/REAL.LST", board.path("LISTS/GEN.LST"));
  ASSERT_EQ(board.run().status, 0);
  // The link must survive: the new list takes the place of the file it points to, not of the link.
  EXPECT_TRUE(std::filesystem::is_symlink(board.path("LISTS/GEN.LST")));
  EXPECT_EQ(board.read("SHARED/REAL.LST"),
            listHeader(board.setup, "", "General", true, 1, 0, 2) + fileLines({entry("A.ZIP", "2", "05-31-94", "a")}));
  struct stat info;
  ASSERT_EQ(stat(board.path("SHARED/REAL.LST").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and keeps the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Nothing but the list itself is left in either folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(board.path("SHARED")), {}), 1);
  // The iterator also returns names that begin with a dot, so a leftover .GEN.LST.ordeline would
  // make the count 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(board.path("LISTS")), {}), 1);
#endif
}

TEST(ListMaintainer, PassOneSkipsBlankAndRepeatedSlots) {
  Board board;
  board.forums({forumRecord("First", "", "UPLOADS\\ONE\\", "LISTS\\ONE.LST"),
                forumRecord("No list", "", "UPLOADS\\ONE2", "   "),
                forumRecord("Repeat", "", "UPLOADS\\ONE\\", "LISTS\\REPEAT.LST"),
                forumRecord("No dir", "", "   ", "LISTS\\NODIR.LST"),
                forumRecord("Second", "", "UPLOADS\\TWO", "LISTS\\TWO.LST")});
  // UPLOADS/ONE2 is left out on purpose: its slot has no list, so the missing folder must not
  // change the status or the report.
  board.folder("UPLOADS/ONE");
  board.folder("UPLOADS/TWO");
  board.folder("LISTS");
  ASSERT_EQ(board.run({"/Q"}).status, 0);
  // Only the two usable slots appear, in the order of the forum file; the skipped ones leave no
  // note.
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            reportHeader(board.setup, "FORUMS.DAT") +
                fileLines({"", areaLine("LISTS\\ONE.LST", "UPLOADS\\ONE\\"), note("File was sorted"), "",
                           areaLine("LISTS\\TWO.LST", "UPLOADS\\TWO\\"), note("File was sorted")}));
  EXPECT_FALSE(board.exists("LISTS/REPEAT.LST"));
  EXPECT_FALSE(board.exists("LISTS/NODIR.LST"));
  EXPECT_EQ(board.read("LISTS/ONE.LST"), listHeader(board.setup, "", "First", true, 0, 0, 0));
}

}  // namespace
}  // namespace ordeline
