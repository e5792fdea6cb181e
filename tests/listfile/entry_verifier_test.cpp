// Entry verification over whole runs: missing files marked, deleted or
// skipped, off-line entries restored from the one-file listing.

#include "listfile/entry_verifier.h"

#include <gtest/gtest.h>

#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

std::string listBody(const Board& board) {
  std::string list = board.read("LISTS/GEN.LST");
  std::size_t end = 0;
  for (int i = 0; i < 12; ++i) end = list.find("\r\n", end) + 2;
  return list.substr(end);
}

std::string countsLine(const Board& board) {
  std::string list = board.read("LISTS/GEN.LST");
  std::size_t start = 0;
  for (int i = 0; i < 7; ++i) start = list.find("\r\n", start) + 2;
  return list.substr(start, 78);
}

std::string filesLine(int online, int offline) {
  return "\xB3   Number of Files :          " + rightJustify(online, 5) + std::string(14, ' ') + rightJustify(offline, 5) +
         std::string(22, ' ') + "\xB3";
}

TEST(EntryVerifier, MissingFileIsMarkedOfflineAndStaysSoWithoutANewNote) {
  Board board;
  generalForum(board, {"BAR.ZIP"});
  board.file("LISTS/GEN.LST", fileLines({entry("FOO.ZIP", "1234", "05-31-94", "Gone"),
                                         entry("BAR.ZIP", "10", "05-31-94", "Here")}));
  ASSERT_EQ(board.run().status, 0);
  std::string marked = offlineEntry("FOO.ZIP", "05-31-94", "Gone");
  EXPECT_EQ(marked.substr(12, 10), " \xAEOFFLINE\xAF");
  EXPECT_EQ(listBody(board), fileLines({entry("BAR.ZIP", "10", "05-31-94", "Here"), marked}));
  EXPECT_EQ(countsLine(board), filesLine(1, 1));
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            generalReport(board, {"FOO.ZIP marked as \xAEOFFLINE\xAF", "File was sorted"}));

  ASSERT_EQ(board.run().status, 0);
  EXPECT_EQ(listBody(board), fileLines({entry("BAR.ZIP", "10", "05-31-94", "Here"), marked}));
  EXPECT_EQ(countsLine(board), filesLine(1, 1));  // counted again
  EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"File was sorted"}));
}

TEST(EntryVerifier, SwitchesDecideWhatHappensToAMissingFile) {
  std::string foo = entry("FOO.ZIP", "1234", "05-31-94", "Gone");
  std::string bar = entry("BAR.ZIP", "10", "05-31-94", "Here");
  struct Case {
    std::vector<std::string> switches;
    std::vector<std::string> body;
    std::vector<std::string> notes;
  } cases[] = {
      {{"/S"}, {bar, pad33 + "bar's own", foo, pad33 + "first", pad33 + "second"}, {"Can't Find FOO.ZIP. Skipped"}},
      {{"/D", "/S"}, {bar, pad33 + "bar's own", foo, pad33 + "first", pad33 + "second"}, {"Can't Find FOO.ZIP. Skipped"}},
      {{"/D"}, {bar, pad33 + "bar's own"}, {"FOO.ZIP was deleted from list"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches.size() == 2 ? "/D /S" : c.switches[0]);
    Board board;
    generalForum(board, {"BAR.ZIP"});
    board.file("LISTS/GEN.LST", fileLines({bar, "  | bar's own", foo, "  | first", "  | second"}));
    ASSERT_EQ(board.run(c.switches).status, 0);
    EXPECT_EQ(listBody(board), fileLines(c.body));
    std::vector<std::string> notes = c.notes;
    notes.push_back("File was sorted");
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, notes));
  }
}

TEST(EntryVerifier, OddEntryLines) {
  Board board;
  generalForum(board, {"OFFLINE.ZIP", "FILE.ZIP", "C:O.T"});
  board.folder("UPLOADS/GEN/X");
  board.file("UPLOADS/O.T", "a file beside the area");
  board.file("LISTS/GEN.LST",
             fileLines({"FILE.ZIP",                                       // a bare name names its file
                        "GONE.ZIP",                                       // and is missing when it is gone
                        entry("OLD.ZIP", "5", "05-31-94", "was OFFLINE"),  // holds the word: no note
                        entry("OFFLINE.ZIP", "7", "05-31-94", "present"),  // the word is its name
                        "SHORT.ZIP 12345",                                 // 15 characters: not rewritten
                        entry("X\\..\\..\\O.T", "1", "05-31-94", "outside the area"),
                        entry("C:O.T", "1", "05-31-94", "names a drive")}));
  ASSERT_EQ(board.run().status, 0);
  EXPECT_EQ(listBody(board), fileLines({offlineEntry("C:O.T", "05-31-94", "names a drive"), "FILE.ZIP", "GONE.ZIP",
                                        entry("OFFLINE.ZIP", "7", "05-31-94", "present"),
                                        offlineEntry("OLD.ZIP", "05-31-94", "was OFFLINE"), "SHORT.ZIP 12345",
                                        offlineEntry("X\\..\\..\\O.T", "05-31-94", "outside the area")}));
  EXPECT_EQ(countsLine(board), filesLine(2, 5));
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            generalReport(board, {"GONE.ZIP marked as \xAEOFFLINE\xAF", "SHORT.ZIP 12 marked as \xAEOFFLINE\xAF",
                                  "X\\..\\..\\O.T marked as \xAEOFFLINE\xAF", "C:O.T marked as \xAEOFFLINE\xAF",
                                  "File was sorted"}));
}

TEST(EntryVerifier, OfflineEntryWhoseFileIsBackGetsItsSizeAndDate) {
  Board board;
  generalForum(board, {});
  datedFile(board, "UPLOADS/GEN/FOO.ZIP", 1024, 1995, 3, 15);
  datedFile(board, "UPLOADS/GEN/1.ZIP", 77, 1995, 4, 1, 23, 5);
  board.file("UPLOADS/GEN/LONGNAME1.ZI", "present, but no DOS program sees it");
  board.file("LISTS/GEN.LST", fileLines({offlineEntry("FOO.ZIP", "01-01-90", "The old description"),
                                         offlineEntry("1.ZIP", "01-01-90", "digits for a name"),
                                         offlineEntry("LONGNAME1.ZI", "01-01-90", "not in the listing")}));
  ASSERT_EQ(board.run().status, 0);
  std::string restored = listBody(board);
  EXPECT_EQ(restored, fileLines({entry("1.ZIP", "77", "04-01-95", "digits for a name"),
                                 entry("FOO.ZIP", "1024", "03-15-95", "The old description"),
                                 offlineEntry("LONGNAME1.ZI", "01-01-90", "not in the listing")}));
  std::string fooLine = entry("FOO.ZIP", "1024", "03-15-95", "The old description");
  EXPECT_EQ(fooLine.substr(17, 4), "1024");
  EXPECT_EQ(fooLine.substr(23, 8), "03-15-95");
  EXPECT_EQ(countsLine(board), filesLine(3, 0));  // the one left marked is not counted off-line
  std::string list = board.read("LISTS/GEN.LST");
  EXPECT_NE(list.find("Number of Bytes :" + rightJustify(1024 + 77, 15)), std::string::npos);
  EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"File was sorted"}));
  EXPECT_FALSE(board.exists("_1.2"));
}

TEST(EntryVerifier, RestoreBuildsFromTheFilesOwnLineOnly) {
  EXPECT_TRUE(isEntryFileLine("FOO.ZIP  x", "FOO      ZIP     1,024 03-15-95  12:00p"));
  EXPECT_TRUE(isEntryFileLine("foo.zip  x", "FOO      ZIP     1,024 03-15-95  12:00p"));
  EXPECT_TRUE(isEntryFileLine("README  x", "README           1,024 03-15-95  12:00p"));
  EXPECT_FALSE(isEntryFileLine("1.ZIP  x", "        1 file(s)          1,024 bytes"));
  EXPECT_FALSE(isEntryFileLine("1.ZIP  x", " Directory of C:\\1"));
  EXPECT_FALSE(isEntryFileLine("FOO.ZIP  x", "FOOBAR   ZIP     1,024 03-15-95  12:00p"));
  // A line shorter than 31 characters is not rebuilt.
  EXPECT_EQ(restoreEntry("FOO.ZIP  \xAEOFFLINE\xAF x", "FOO      ZIP     1,024 03-15-95  12:00p"),
            "FOO.ZIP  \xAEOFFLINE\xAF x");
}

}  // namespace
}  // namespace ordeline
