// Entry verification over whole runs: missing files marked, deleted or
// skipped, off-line entries restored from the one-file listing.

#include "listfile/entry_verifier.h"

#include <gtest/gtest.h>

#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

// The header block is twelve lines, each ended by CR LF. Every turn of the loop steps past one
// line end, so the entries start where it stops. Call this only on a list that a run has rewritten
// and that therefore holds all twelve.
std::string listBody(const Board& board) {
  std::string list = board.read("LISTS/GEN.LST");
  std::size_t end = 0;
  for (int i = 0; i < 12; ++i) end = list.find("\r\n", end) + 2;
  return list.substr(end);
}

// Seven line ends are skipped to reach the eighth header line, the one with the file counts. A
// header line is 78 characters wide without its CR LF.
std::string countsLine(const Board& board) {
  std::string list = board.read("LISTS/GEN.LST");
  std::size_t start = 0;
  for (int i = 0; i < 7; ++i) start = list.find("\r\n", start) + 2;
  return list.substr(start, 78);
}

// The parts add up to 78 characters: 31 for frame and label, 5 for the on-line count, 14 blanks, 5
// for the off-line count, 22 blanks and the closing frame. The first argument counts the on-line
// entries, not the total, so a list of two with one file gone is filesLine(1, 1).
std::string filesLine(int online, int offline) {
  return "\xB3   Number of Files :          " + rightJustify(online, 5) + std::string(14, ' ') + rightJustify(offline, 5) +
         std::string(22, ' ') + "\xB3";
}

// Both runs use the same board, so the second reads the list that the first one wrote. No switch
// is given: marking is what happens to a missing file by default.
TEST(EntryVerifier, MissingFileIsMarkedOfflineAndStaysSoWithoutANewNote) {
  Board board;
  generalForum(board, {"BAR.ZIP"});
  board.file("LISTS/GEN.LST", fileLines({entry("FOO.ZIP", "1234", "05-31-94", "Gone"),
                                         entry("BAR.ZIP", "10", "05-31-94", "Here")}));
  ASSERT_EQ(board.run().status, 0);
  std::string marked = offlineEntry("FOO.ZIP", "05-31-94", "Gone");
  // Index 12 is column 13. The marker and its leading blank take columns 13 to 22 and write over
  // the size, while the date from column 24 on stays.
  EXPECT_EQ(marked.substr(12, 10), " \xAEOFFLINE\xAF");
  EXPECT_EQ(listBody(board), fileLines({entry("BAR.ZIP", "10", "05-31-94", "Here"), marked}));
  EXPECT_EQ(countsLine(board), filesLine(1, 1));
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            generalReport(board, {"FOO.ZIP marked as \xAEOFFLINE\xAF", "File was sorted"}));

  // The report expected below holds this run's notes alone, so each run starts it afresh instead
  // of adding to the last one.
  ASSERT_EQ(board.run().status, 0);
  EXPECT_EQ(listBody(board), fileLines({entry("BAR.ZIP", "10", "05-31-94", "Here"), marked}));
  EXPECT_EQ(countsLine(board), filesLine(1, 1));  // counted again
  EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"File was sorted"}));
}

// When both switches are given, /S wins over /D. A skipped entry keeps its size and gets no
// marker; a deleted one takes its continuation lines with it.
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
    // The continuations go in as "  | first" and are expected back in column 34, so even a skipped
    // entry is written out anew. BAR.ZIP has a continuation too, which shows that deleting FOO.ZIP
    // removes no other entry's text.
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
  // A host file named C:O.T cannot be on Windows (the colon names a stream
  // of the file C): there the entry alone names a drive.
#ifdef _WIN32
  generalForum(board, {"OFFLINE.ZIP", "FILE.ZIP"});
#else
  generalForum(board, {"OFFLINE.ZIP", "FILE.ZIP", "C:O.T"});
#endif
  // With folder X present, X\..\..\O.T followed from UPLOADS/GEN would reach the real file
  // UPLOADS/O.T. The entry must still come out off-line, so the test is about leaving the area and
  // not about a path that leads nowhere.
  board.folder("UPLOADS/GEN/X");
  board.file("UPLOADS/O.T", "a file beside the area");
  board.file("LISTS/GEN.LST",
             fileLines({"FILE.ZIP",                                       // a bare name names its file
                        "GONE.ZIP",                                       // and is missing when it is gone
                        entry("OLD.ZIP", "5", "05-31-94", "was OFFLINE"),  // holds the word: no note
                        entry("OFFLINE.ZIP", "7", "05-31-94", "present"),  // the word is its name
                        "SHORT.ZIP 12",                                    // 12 characters: not rewritten
                        "SHORTER.ZIP 12345",                               // the marker goes after the name
                        entry("X\\..\\..\\O.T", "1", "05-31-94", "outside the area"),
                        entry("C:O.T", "1", "05-31-94", "names a drive")}));
  ASSERT_EQ(board.run().status, 0);
  // SHORTER.ZIP 12345 is long enough to rewrite: the name is padded to 12 columns, the marker runs
  // to column 22, and after 11 blanks the 12345 starts in column 34. GONE.ZIP and SHORT.ZIP 12,
  // with 8 and 12 characters, stay as they were.
  EXPECT_EQ(listBody(board), fileLines({offlineEntry("C:O.T", "05-31-94", "names a drive"), "FILE.ZIP", "GONE.ZIP",
                                        entry("OFFLINE.ZIP", "7", "05-31-94", "present"),
                                        offlineEntry("OLD.ZIP", "05-31-94", "was OFFLINE"), "SHORT.ZIP 12",
                                        "SHORTER.ZIP  \xAEOFFLINE\xAF           12345",
                                        offlineEntry("X\\..\\..\\O.T", "05-31-94", "outside the area")}));
  // FILE.ZIP and OFFLINE.ZIP are on-line. The other six include GONE.ZIP and SHORT.ZIP 12, whose
  // lines carry no marker: the count follows the missing file, not the text of the line.
  EXPECT_EQ(countsLine(board), filesLine(2, 6));
  // Notes come in the order the entries were read, not in sorted order. They name an entry by its
  // first twelve columns without trailing blanks, so SHORT.ZIP 12 shows its 12 but SHORTER.ZIP
  // does not show its 12345.
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            generalReport(board, {"GONE.ZIP marked as \xAEOFFLINE\xAF", "SHORT.ZIP 12 marked as \xAEOFFLINE\xAF",
                                  "SHORTER.ZIP marked as \xAEOFFLINE\xAF",
                                  "X\\..\\..\\O.T marked as \xAEOFFLINE\xAF", "C:O.T marked as \xAEOFFLINE\xAF",
#ifndef _WIN32
                                  "C:O.T has no DOS name: not listed",
#endif
                                  "File was sorted"}));
}

TEST(EntryVerifier, OfflineEntryWhoseFileIsBackGetsItsSizeAndDate) {
  Board board;
  generalForum(board, {});
  datedFile(board, "UPLOADS/GEN/FOO.ZIP", 1024, 1995, 3, 15);
  // The name 1.ZIP is chosen because a listing's closing line, such as "1 file(s)", also holds a
  // 1. Taking that line for the file's own would give a wrong size.
  datedFile(board, "UPLOADS/GEN/1.ZIP", 77, 1995, 4, 1, 23, 5);
  board.file("UPLOADS/GEN/LONGNAME1.ZI", "present, but no DOS program sees it");
  board.file("LISTS/GEN.LST", fileLines({offlineEntry("FOO.ZIP", "01-01-90", "The old description"),
                                         offlineEntry("1.ZIP", "01-01-90", "digits for a name"),
                                         offlineEntry("LONGNAME1.ZI", "01-01-90", "not in the listing")}));
  ASSERT_EQ(board.run().status, 0);
  std::string restored = listBody(board);
  // Size and date come from the file on the board, the description from the old line. LONGNAME1.ZI
  // has nine characters before the dot, one more than a DOS name allows, so it finds no listing
  // line and keeps its marker and old date.
  EXPECT_EQ(restored, fileLines({entry("1.ZIP", "77", "04-01-95", "digits for a name"),
                                 entry("FOO.ZIP", "1024", "03-15-95", "The old description"),
                                 offlineEntry("LONGNAME1.ZI", "01-01-90", "not in the listing")}));
  std::string fooLine = entry("FOO.ZIP", "1024", "03-15-95", "The old description");
  // These two checks pin down the entry helper itself: the size ends in column 21 and the date
  // fills columns 24 to 31.
  EXPECT_EQ(fooLine.substr(17, 4), "1024");
  EXPECT_EQ(fooLine.substr(23, 8), "03-15-95");
  EXPECT_EQ(countsLine(board), filesLine(3, 0));  // the one left marked is not counted off-line
  std::string list = board.read("LISTS/GEN.LST");
  // Restored sizes count in the same run: 1024 + 77 = 1101. LONGNAME1.ZI adds nothing.
  EXPECT_NE(list.find("Number of Bytes :" + rightJustify(1024 + 77, 15)), std::string::npos);
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            generalReport(board, {"FOO.ZIP was restored", "1.ZIP was restored",
                                  "LONGNAME1.ZI has no DOS name: not listed", "File was sorted"}));
  EXPECT_FALSE(board.exists("_1.2"));
}

// The listing keeps name and extension in separate columns without a dot, so FOO.ZIP has to match
// "FOO      ZIP". Letter case does not matter, and a name without an extension needs the extension
// columns blank.
TEST(EntryVerifier, RestoreBuildsFromTheFilesOwnLineOnly) {
  EXPECT_TRUE(isEntryFileLine("FOO.ZIP  x", "FOO      ZIP     1,024 03-15-95  12:00p"));
  EXPECT_TRUE(isEntryFileLine("foo.zip  x", "FOO      ZIP     1,024 03-15-95  12:00p"));
  EXPECT_TRUE(isEntryFileLine("README  x", "README           1,024 03-15-95  12:00p"));
  EXPECT_FALSE(isEntryFileLine("1.ZIP  x", "        1 file(s)          1,024 bytes"));
  EXPECT_FALSE(isEntryFileLine("1.ZIP  x", " Directory of C:\\1"));
  // The whole name column must match; a name that merely begins with FOO is another file.
  EXPECT_FALSE(isEntryFileLine("FOO.ZIP  x", "FOOBAR   ZIP     1,024 03-15-95  12:00p"));
}

// Two forms pass. One has digits ending in column 21 and a date in columns 24 to 31; the other has
// the marker in columns 13 to 22, followed by a whole date or by blanks up to column 33. The date
// may use other separators and another order of parts, but no letters.
TEST(EntryVerifier, OnlyTheProductsOwnLayoutCarriesTheSizeAndDate) {
  const std::string marker = " \xAEOFFLINE\xAF";
  struct Case {
    std::string line;
    bool carries;
  } cases[] = {
      {entry("FOO.ZIP", "1234", "05-31-94", "Gone"), true},
      {entry("FOO.ZIP", "12345678", "05-31-94", ""), true},  // the size fills columns 14 to 21
      {entry("FOO.ZIP", "5", "31.05.94", "x"), true},
      {entry("FOO.ZIP", "5", "94/05/31", "x"), true},
      {offlineEntry("FOO.ZIP", "05-31-94", "Gone"), true},
      {"FOO.ZIP     " + marker + std::string(9, ' ') + "  text from column 34", true},
      {"FOO.ZIP     " + marker, true},  // ends with the marker
      {"FOO.ZIP     " + marker + "  ", true},
      {"TETRIS.ZIP  " + marker + "ne with colour, for EGA and VGA", false},
      {"FOO.ZIP     " + marker + " 05-31", false},  // a date cut short
      {"FOO.ZIP     " + marker + " 05-31-9x", false},
      {"TETRIS.ZIP  Tetris clone with colour, for EGA and VGA", false},
      {"ADIR26.LBR    B   10240  890106  Sorted alias list", false},
      {entry("OLDNEWS.TXT", "1,500", "01-15-94", "Newsletter"), false},  // a comma is no digit
      {entry("FOO.ZIP", "", "05-31-94", "no size"), false},
      {entry("FOO.ZIP", "5", "", "no date"), false},
      {entry("FOO.ZIP", "5", "May-1-94", "x"), false},
      {"FOO.ZIP      123     05-31-94  the size ends in column 16", false},
      {"LONGERNAME.Z1   1234  05-31-94  column 13 holds the name", false},
      {entry("FOO.ZIP", "5", "05-31-94", "").substr(0, 30), false},
      {"FOO.ZIP", false},
  };
  for (const Case& c : cases) EXPECT_EQ(carriesSizeAndDate(c.line), c.carries) << c.line;
}

TEST(EntryVerifier, MarkingAndRestoringKeepTheTextOfEveryLayout) {
  const std::string marker = " \xAEOFFLINE\xAF";
  const std::string blanks(11, ' ');  // columns 23 to 33
  // The one-file listing's line: size ending in column 26, date in 28 to 35.
  const std::string listing = "TETRIS   ZIP" + std::string(13, ' ') + "5 12-21-26  12:00p";
  // For TETRIS.ZIP, 13 columns of name and padding plus these 18 make 31, and two blanks make 33,
  // so the text starts in column 34. The marker, ending in column 22, and its 11 blanks lead to
  // the same column.
  const std::string fields = "       5  12-21-26";  // columns 14 to 31 of a restored line
  struct Case {
    std::string line;
    std::string marked;
    std::string restored;
  } cases[] = {
      // The board's own layout: columns 13 to 31 are written over.
      {entry("FOO.ZIP", "1234", "05-31-94", "Gone"), offlineEntry("FOO.ZIP", "05-31-94", "Gone"),
       entry("FOO.ZIP", "5", "12-21-26", "Gone")},
      {offlineEntry("FOO.ZIP", "05-31-94", "Gone"), offlineEntry("FOO.ZIP", "05-31-94", "Gone"),
       entry("FOO.ZIP", "5", "12-21-26", "Gone")},
      {"LF.ZIP      " + marker, "LF.ZIP      " + marker, "LF.ZIP       " + fields},
      // Other layouts: the fields go after the name, the text to column 34.
      {"TETRIS.ZIP  Tetris clone with colour, for EGA and VGA",
       "TETRIS.ZIP  " + marker + blanks + "Tetris clone with colour, for EGA and VGA",
       "TETRIS.ZIP   " + fields + "  Tetris clone with colour, for EGA and VGA"},
      {"ADIR26.LBR    B   10240  890106  Sorted alias list",
       "ADIR26.LBR  " + marker + blanks + "B   10240  890106  Sorted alias list",
       "ADIR26.LBR   " + fields + "  B   10240  890106  Sorted alias list"},
      {entry("OLDNEWS.TXT", "1,500", "01-15-94", "Newsletter"),
       "OLDNEWS.TXT " + marker + blanks + "1,500  01-15-94  Newsletter",
       "OLDNEWS.TXT  " + fields + "  1,500  01-15-94  Newsletter"},
      {"GAME.ZIP    OFFLINE - ask the sysop", "GAME.ZIP    " + marker + blanks + "OFFLINE - ask the sysop",
       "GAME.ZIP     " + fields + "  OFFLINE - ask the sysop"},
      {"X.ZIP 12345678", "X.ZIP       " + marker + blanks + "12345678", "X.ZIP        " + fields + "  12345678"},
      {"GONE.ZIP     ", "GONE.ZIP    " + marker, "GONE.ZIP     " + fields},
      // Marked by an earlier version: what is left from column 23 moves.
      {"TETRIS.ZIP  " + marker + "ne with colour, for EGA and VGA",
       "TETRIS.ZIP  " + marker + blanks + "ne with colour, for EGA and VGA",
       "TETRIS.ZIP   " + fields + "  ne with colour, for EGA and VGA"},
      // Too short for the fields, or a name they would cut: left alone.
      {"SHORT.ZIP 12", "SHORT.ZIP 12", "SHORT.ZIP 12"},
      {"LONGERNAME.ZIP  a name past column 12", "LONGERNAME.ZIP  a name past column 12",
       "LONGERNAME.ZIP  a name past column 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(markEntry(c.line), c.marked);
    // The listing names TETRIS whatever the entry is: restoreEntry takes only the size and date
    // from it. Comparing the names is the work of isEntryFileLine.
    EXPECT_EQ(restoreEntry(c.line, listing), c.restored);
    // What is written carries the fields; marked again it stays as it is,
    // and a restore finds the same text in it.
    if (c.marked != c.line) {
      // Lines that come back unchanged are left out of this check, because those too short or with
      // too long a name never get the fields.
      EXPECT_TRUE(carriesSizeAndDate(c.marked));
    }
    if (c.restored != c.line) {
      EXPECT_TRUE(carriesSizeAndDate(c.restored));
    }
    EXPECT_EQ(markEntry(c.marked), c.marked);
    EXPECT_EQ(restoreEntry(c.marked, listing), c.restored);
  }
}

}  // namespace
}  // namespace ordeline
