/*
 * Checks the bytes that reach the status report and the matching console rows. Typically a test
 * builds a report on a temporary directory, calls beginRun for the header, opens a section, writes
 * notes, closes it, and compares the file with text from headerAt and expectedAreaLine. That text
 * is spelled out here and not taken from the report code, so a shifted blank fails a test. Order
 * matters: a note needs an open section, and beginRun needs the last one closed. The two tests at
 * the end check area lines and rows as strings, with no report file.
 */
#include "report/status_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "text/failure.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

using namespace std::chrono_literals;

// A text longer than the width records a failure and is then cut by resize, so a wrong expected
// value cannot pass unnoticed as a shortened field.
std::string padded(std::string text, std::size_t width) {
  EXPECT_LE(text.size(), width) << text;
  text.resize(width, ' ');
  return text;
}

ClockReading clockAt(std::chrono::year_month_day date, int hour, int minute, int second, int hundredths) {
  ClockReading reading;
  reading.date = date;
  reading.hour = hour;
  reading.minute = minute;
  reading.second = second;
  reading.hundredths = hundredths;
  return reading;
}

// The 50 hundredths round the time up to 00:00:00, but the expected headers keep 05-31-1994: the
// rounding does not carry into the date.
ClockReading lastHundredthsOfMay31() { return clockAt(1994y / 5 / 31, 23, 59, 59, 50); }

// The 8 header lines, spelled out byte by byte.
std::string headerAt(const std::string& time, const std::string& date, const std::string& forumFile) {
  // The title line is 16 + 32 + 17 = 65 bytes and the rule a blank plus 64 bytes, the same 65 as
  // an area line.
  return "\r\n"
         "\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2"
         "  ORDELINE v.0.8 Status Report  "
         "\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2"
         "\r\n"
         "\r\n"
         "       ORDELINE was last run at " + time + " on " + date + "\r\n"
         "       Specified forum data file name was " + forumFile + "\r\n"
         "\r\n"
         " FILE NAME                        ASSOCIATED SUBDIRECTORY\r\n"
         " \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
         "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
         "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
         "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
         "\r\n";
}

// " " + the path in 31 columns + two blanks + the directory in 31 columns.
std::string expectedAreaLine(const std::string& upperPath, const std::string& upperDir) {
  // Nothing is upper-cased here, so callers pass both names as they should appear in the file.
  return " " + padded(upperPath, 31) + "  " + padded(upperDir, 31);
}

class StatusReportTest : public ::testing::Test {
 protected:
  // Fixture files are written before the paths exist, so that the paths'
  // directory cache sees them.
  StatusReport makeReport(const std::string& reportDir = "") {
    // With no drives mapped, a relative DOS name is looked up below dir. A second call in the same
    // test would replace the paths an earlier report was made with.
    paths.emplace(DriveMap{}, testing::hostPathOf(dir.path()));
    return makeStatusReport(*paths, reportDir);
  }
  std::string reportBytes() { return readBytes(dir / "ORDELINE.TXT"); }

  TempDir dir;
  // Empty until makeReport fills it. As a member it outlives the report that the test body holds.
  std::optional<DosPaths> paths;
};

TEST(StatusReportHeaderTest, HeaderIsWrittenByteForByte) {
  struct Case {
    const char* label;
    ClockReading now;
    std::string forumFile;
    std::string time;
    std::string date;
  };
  // The cases lie on both sides of the half second: 50 hundredths move the time on, 49 leave
  // 09:05:07 as it is.
  const std::vector<Case> cases = {
      {"the last half second of the day rounds to midnight", lastHundredthsOfMay31(), "C:\\BBS\\FORUMS.DAT", "00:00:00",
       "05-31-1994"},
      {"leading zeros, 49 hundredths round down", clockAt(2003y / 1 / 2, 9, 5, 7, 49), "FORUMS.DAT", "09:05:07",
       "01-02-2003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh directory for each case, so the second cannot match a file left by the first.
    TempDir dir;
    DosPaths paths(DriveMap{}, testing::hostPathOf(dir.path()));
    StatusReport report = makeStatusReport(paths, "");
    beginRun(report, c.now, c.forumFile);
    EXPECT_EQ(readBytes(dir / "ORDELINE.TXT"), headerAt(c.time, c.date, c.forumFile));
  }
}

TEST_F(StatusReportTest, HeaderColumnsLineUpWithTheAreaLines) {
  StatusReport report = makeReport();
  beginRun(report, lastHundredthsOfMay31(), "FORUMS.DAT");
  // One-letter names mark where the fields start: P at index 1 after the leading blank, D at 1 +
  // 31 + 2 = 34, right under the two headings.
  openAreaSection(report, "P", "D");
  closeAreaSection(report);
  std::string bytes = reportBytes();
  std::vector<std::string> lines;
  // Splits the file at CR LF. The assert must stop the test when a tail has none: npos + 2 wraps
  // around to 1, and the loop would start over without end.
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  // Eight header lines, then the blank line that opens a section, then the area line at index 9.
  // It is an assert because the checks below index that far.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[1].size(), 65u);
  EXPECT_EQ(lines[6].find("FILE NAME"), 1u);
  EXPECT_EQ(lines[6].find("ASSOCIATED"), 34u);
  EXPECT_EQ(lines[7].size(), 65u);
  EXPECT_EQ(lines[9].size(), 65u);
  EXPECT_EQ(lines[9].find('P'), 1u);
  EXPECT_EQ(lines[9].find('D'), 34u);
}

TEST_F(StatusReportTest, BeginRunDiscardsAnEarlierReport) {
  // The old report is there before makeReport runs, and the exact comparison at the end shows that
  // neither its lines nor its final \x1A survive.
  writeBytes(dir / "ORDELINE.TXT", "an old report\r\nwith two lines\r\n\x1A");
  StatusReport report = makeReport();
  beginRun(report, lastHundredthsOfMay31(), "FORUMS.DAT");
  EXPECT_EQ(reportBytes(), headerAt("00:00:00", "05-31-1994", "FORUMS.DAT"));
}

TEST_F(StatusReportTest, BeginRunInAMissingDirectoryFails) {
  StatusReport report = makeReport("NOWHERE\\");
  // Making the report just joins directory and name, so a missing directory goes unnoticed until
  // beginRun tries to write.
  EXPECT_EQ(report.fileName, "NOWHERE\\ORDELINE.TXT");
  EXPECT_THROW(beginRun(report, lastHundredthsOfMay31(), "FORUMS.DAT"), Failure);
}

TEST_F(StatusReportTest, ReportDirIsPutInFrontOfTheName) {
  std::filesystem::create_directory(dir / "REPORTS");
  StatusReport report = makeReport("REPORTS\\");
  beginRun(report, lastHundredthsOfMay31(), "FORUMS.DAT");
  EXPECT_EQ(readBytes(dir / "REPORTS" / "ORDELINE.TXT"), headerAt("00:00:00", "05-31-1994", "FORUMS.DAT"));
  // The directory must replace the default place, not add a second copy there.
  EXPECT_FALSE(std::filesystem::exists(dir / "ORDELINE.TXT"));
}

TEST_F(StatusReportTest, SectionsFollowTheHeaderInTheOrderWritten) {
  StatusReport report = makeReport();
  beginRun(report, lastHundredthsOfMay31(), "FORUMS.DAT");

  openAreaSection(report, "c:\\files\\uploads.lst", "c:\\files\\up\\");
  writeNote(report, "FOO.ZIP was deleted from list");
  writeNote(report, "Can't Find BAR.ZIP. Skipped");
  writeNote(report, "File was sorted");
  closeAreaSection(report);

  // A section for a list that is gone has the same shape as the others; the reason is an ordinary
  // note.
  openAreaSection(report, "c:\\files\\gone.lst", "c:\\files\\gone\\");
  writeNote(report, "Can't find c:\\files\\gone.lst");
  closeAreaSection(report);

  // Needs no open section. The blanks around the name are trimmed, but its case is kept, unlike
  // the names in an area line.
  reportMissingAreaList(report, "  c:\\bbs\\Areas.lst  ");

  // The blank line belongs to whatever comes next, a section or a missing list, and closing adds
  // nothing. Notes keep their case, so c:\files\gone.lst stays lower case below its upper-cased
  // area line.
  std::string expected = headerAt("00:00:00", "05-31-1994", "FORUMS.DAT") +
                         "\r\n" +
                         expectedAreaLine("C:\\FILES\\UPLOADS.LST", "C:\\FILES\\UP\\") + "\r\n" +
                         "        \xC4 FOO.ZIP was deleted from list\r\n"
                         "        \xC4 Can't Find BAR.ZIP. Skipped\r\n"
                         "        \xC4 File was sorted\r\n"
                         "\r\n" +
                         expectedAreaLine("C:\\FILES\\GONE.LST", "C:\\FILES\\GONE\\") + "\r\n" +
                         "        \xC4 Can't find c:\\files\\gone.lst\r\n"
                         "\r\n"
                         " CAN'T FIND c:\\bbs\\Areas.lst\r\n";
  EXPECT_EQ(reportBytes(), expected);
}

TEST_F(StatusReportTest, NoteOutsideASectionFailsAndWritesNothing) {
  StatusReport report = makeReport();
  beginRun(report, lastHundredthsOfMay31(), "FORUMS.DAT");
  // Refused before the first section and again after a closed one. The comparison at the end
  // covers both, since a partly written note would show up there.
  EXPECT_THROW(writeNote(report, "File was sorted"), Failure);

  openAreaSection(report, "A.LST", "A\\");
  closeAreaSection(report);
  EXPECT_THROW(writeNote(report, "File was sorted"), Failure);
  closeAreaSection(report);  // a second close is harmless

  EXPECT_EQ(reportBytes(), headerAt("00:00:00", "05-31-1994", "FORUMS.DAT") + "\r\n" +
                               expectedAreaLine("A.LST", "A\\") + "\r\n");
}

TEST_F(StatusReportTest, SectionThatCannotOpenLosesItsLinesOnly) {
  // The area's trap catches each of these failures and goes on.
  StatusReport report = makeReport("NOWHERE\\");
  // The failed open leaves no section behind, so the note after it is refused as well and the
  // close has nothing to do.
  EXPECT_THROW(openAreaSection(report, "A.LST", "A\\"), Failure);
  EXPECT_THROW(writeNote(report, "File was sorted"), Failure);
  EXPECT_NO_THROW(closeAreaSection(report));
  EXPECT_THROW(reportMissingAreaList(report, "AREAS.LST"), Failure);
  // A report call must not create the missing directory on its way to failing.
  EXPECT_FALSE(std::filesystem::exists(dir / "NOWHERE"));
}

TEST_F(StatusReportTest, ClosedSectionLeavesTheReportFreeForTheNextRun) {
  StatusReport report = makeReport();
  beginRun(report, lastHundredthsOfMay31(), "FORUMS.DAT");
  openAreaSection(report, "A.LST", "A\\");
  closeAreaSection(report);
  // beginRun deletes the file, which fails while it is still held open.
  beginRun(report, clockAt(2003y / 1 / 2, 9, 5, 7, 0), "OTHER.DAT");
  // Just the second header remains: the first run's header and its section for A.LST are both
  // gone.
  EXPECT_EQ(reportBytes(), headerAt("09:05:07", "01-02-2003", "OTHER.DAT"));
}

TEST(AreaLineTest, PathAndDirectoryAreUpperCasedInto31Columns) {
  // The first 31 characters are 3 for the drive and root, 10 + 1 and 10 + 1 for two folders, and 6
  // of the third, so the cut falls after c23456.
  const std::string forty = "c:\\a234567890\\b234567890\\c234567890\\d.ls";
  ASSERT_EQ(forty.size(), 40u);
  struct Case {
    const char* label;
    std::string listPath;
    std::string directory;
    std::string pathField;
    std::string directoryField;
  };
  // Upper-casing here covers code page letters too: \x84 becomes \x8E and \x81 becomes \x9A. The
  // literals are split after such a byte because a hex escape takes in every hex digit that
  // follows, and "\x81ber" would be read as \x81be.
  const std::vector<Case> cases = {
      {"lower case", "c:\\files\\uploads.lst", "c:\\files\\", padded("C:\\FILES\\UPLOADS.LST", 31),
       padded("C:\\FILES\\", 31)},
      {"40-character path cut to 31", forty, "d:\\dir\\", "C:\\A234567890\\B234567890\\C23456",
       padded("D:\\DIR\\", 31)},
      {"40-character directory cut to 31", "x.lst", forty, padded("X.LST", 31), "C:\\A234567890\\B234567890\\C23456"},
      {"exactly 31", "c:\\a234567890\\b234567890\\c23456", "", "C:\\A234567890\\B234567890\\C23456", padded("", 31)},
      {"code page letters", "c:\\f\x84r\\", "\x81" "ber\\", padded("C:\\F\x8E" "R\\", 31),
       padded("\x9A" "BER\\", 31)},
      {"empty", "", "", padded("", 31), padded("", 31)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The report line and the console row differ in the separator alone: two blanks give 65 bytes,
    // a blank, \xB3 and a blank give 66.
    EXPECT_EQ(areaLine(c.listPath, c.directory), " " + c.pathField + "  " + c.directoryField);
    std::string row = areaRow(c.listPath, c.directory);
    EXPECT_EQ(row, " " + c.pathField + " \xB3 " + c.directoryField);
    // Must hold before the next lines, since row[33] and substr(35) rely on the length.
    ASSERT_EQ(row.size(), 66u);
    EXPECT_EQ(row[33], '\xB3') << "column 34";
    EXPECT_EQ(row.substr(35), c.directoryField) << "from column 36";
  }
}

TEST(AreaRowTest, ShowAreaRowWritesOneConsoleLinePerArea) {
  std::ostringstream out;
  // With false the code page bytes go out unconverted, so \xB3 stays one byte. Rows end in a bare
  // \n, not in the report's CR LF.
  Console console{&out, false};
  showAreaRow(console, "c:\\files\\uploads.lst", "c:\\files\\");
  showAreaRow(console, "b.lst", "b\\");
  EXPECT_EQ(out.str(), " " + padded("C:\\FILES\\UPLOADS.LST", 31) + " \xB3 " + padded("C:\\FILES\\", 31) + "\n" + " " +
                           padded("B.LST", 31) + " \xB3 " + padded("B\\", 31) + "\n");
}

}  // namespace
}  // namespace ordeline
