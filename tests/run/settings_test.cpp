#include "run/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::TempDir;

Settings parse(const std::string& text, const TempDir& dir, CountrySettings country = {}) {
  Disk disk = hostDisk();
  return parseSettings(disk, text, "ORDELINE.CFG", country, testing::hostPathOf(dir.path()));
}

Settings load(const TempDir& dir, const std::optional<std::string>& variable, CountrySettings locale) {
  Disk disk = hostDisk();
  return loadSettings(disk, testing::hostPathOf(dir.path()), variable, locale);
}

// The message of the fault the text makes, or "no error".
std::string faultOf(const std::string& text, const TempDir& dir) {
  try {
    parse(text, dir);
  } catch (const SettingsError& error) {
    return error.what();
  }
  return "no error";
}

TEST(Settings, ReadsEveryKey) {
  TempDir dir;
  std::filesystem::create_directory(dir / "c");
  std::filesystem::create_directory(dir / "d");
  Settings s = parse(
      "; a comment\r\n"
      "   # another\n"
      "\n"
      "boardname =  Caf\xC3\xA9 \xE2\x94\x80 Board \t\r\n"
      "REPORTDIR=C:\\BBS\\REPORTS\n"
      "Drive c = c\n"
      "DRIVE  D=" + testing::hostPathOf(dir / "d") + "\n"
      "DateOrder = dmy\n"
      "DateSeparator = .\n"
      "TimeSeparator = ;\n"
      "entrylimit = 100000\n",
      dir, CountrySettings{DateOrder::yearMonthDay, '-', '.'});
  EXPECT_EQ(s.site.boardName, "Caf\x82 \xC4 Board");  // converted to code page 437
  EXPECT_EQ(s.site.reportDir, "C:\\BBS\\REPORTS\\");
  ASSERT_EQ(s.drives.size(), 2u);
  EXPECT_EQ(s.drives.at('C'), dir / "c");
  EXPECT_EQ(s.drives.at('D'), dir / "d");
  EXPECT_EQ(s.country.dateOrder, DateOrder::dayMonthYear);
  EXPECT_EQ(s.country.dateSeparator, '.');
  EXPECT_EQ(s.country.timeSeparator, ';');
  EXPECT_EQ(s.site.entryLimit, 100000);
}

TEST(Settings, DefaultsStandWhereTheFileIsSilent) {
  TempDir dir;
  Settings s = parse("ReportDir = REPORTS\\\n", dir, CountrySettings{DateOrder::dayMonthYear, '.', ':'});
  EXPECT_EQ(s.site.boardName, "");
  EXPECT_EQ(s.site.reportDir, "REPORTS\\");  // keeps its single backslash
  EXPECT_TRUE(s.drives.empty());
  EXPECT_EQ(s.site.entryLimit, 500);
  EXPECT_EQ(s.country.dateOrder, DateOrder::dayMonthYear);
  EXPECT_EQ(s.country.dateSeparator, '.');
}

TEST(Settings, BytesThatAreNotUtf8StandAsCodePage437) {
  TempDir dir;
  EXPECT_EQ(parse("BoardName = \xB2\xB2 Dark \xB2\xB2\n", dir).site.boardName, "\xB2\xB2 Dark \xB2\xB2");
}

TEST(Settings, BoardNameLimitIs77Characters) {
  TempDir dir;
  std::string name77(77, 'x');
  EXPECT_EQ(parse("BoardName = " + name77 + "\n", dir).site.boardName, name77);
  // Counted in code page 437 bytes, not UTF-8 bytes.
  std::string wide;
  for (int i = 0; i < 77; ++i) wide += "\xE2\x96\x93";  // U+2593, one byte in code page 437
  EXPECT_EQ(parse("BoardName = " + wide + "\n", dir).site.boardName, std::string(77, '\xB2'));
}

TEST(Settings, FaultsNameFileLineAndFault) {
  TempDir dir;
  testing::writeBytes(dir / "a-file", "x");
  struct Case {
    std::string text;
    std::string message;  // a piece of it
  } cases[] = {
      {"BoardName = ok\nthis is no setting\n", "ORDELINE.CFG:2: not a 'Key = Value' line"},
      {"Colour = blue\n", "ORDELINE.CFG:1: unknown key 'Colour'"},
      {"BoardName = a\nboardname = b\n", "ORDELINE.CFG:2: 'boardname' is set twice"},
      {"BoardName = " + std::string(78, 'x') + "\n", "ORDELINE.CFG:1: the board name has 78 characters"},
      {"BoardName = \xE2\x82\xAC uro\n", "ORDELINE.CFG:1: the board name holds a character that code page 437 cannot hold"},
      {"\n\nDrive C = a-file\n", "ORDELINE.CFG:3: drive C: a-file is not a directory"},
      {"Drive C = .\ndrive c = .\n", "ORDELINE.CFG:2:"},
      {"Drive D = gone\nDrive D: = gone\n", "ORDELINE.CFG:2: 'Drive D:' is set twice"},
      {"Drive CC = .\n", "ORDELINE.CFG:1: unknown key 'Drive CC'"},
      {"DateOrder = DYM\n", "ORDELINE.CFG:1: DateOrder must be MDY, DMY or YMD"},
      {"DateSeparator = --\n", "ORDELINE.CFG:1: DateSeparator must be one character"},
      {" = value\n", "ORDELINE.CFG:1: a line with no key"},
      {"EntryLimit = 0\n", "ORDELINE.CFG:1: EntryLimit must be a whole number from 1 to 100000, not '0'"},
      {"EntryLimit = 100001\n", "ORDELINE.CFG:1: EntryLimit must be"},
      {"EntryLimit = -5\n", "ORDELINE.CFG:1: EntryLimit must be"},
      {"EntryLimit = 5e3\n", "ORDELINE.CFG:1: EntryLimit must be"},
      {"EntryLimit =\n", "ORDELINE.CFG:1: EntryLimit must be"},
      {"EntryLimit = 1000000000000\n", "ORDELINE.CFG:1: EntryLimit must be"},
      {"\nAddDescriptions = on\n", "ORDELINE.CFG:2: AddDescriptions must be yes or no, not 'on'"},
      {"AddDescriptions =\n", "ORDELINE.CFG:1: AddDescriptions must be yes or no, not ''"},
      {"AddDescriptions = no\nadddescriptions = yes\n", "ORDELINE.CFG:2: 'adddescriptions' is set twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string fault = faultOf(c.text, dir);
    EXPECT_NE(fault.find(c.message), std::string::npos) << fault;
  }
}

// Whole messages: what a newcomer reads when a line goes wrong.
TEST(Settings, FaultMessagesSayWhatToWriteInstead) {
  TempDir dir;
  std::string huge(1 << 20, 'x');
  std::string first60(60, 'x');
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      // A known key within two edits is named; ties go to the manual's first.
      {"; board\n\nBordName = x\n", "ORDELINE.CFG:3: unknown key 'BordName' (did you mean 'BoardName'?)"},
      {"REPORTDRI = x\n", "ORDELINE.CFG:1: unknown key 'REPORTDRI' (did you mean 'ReportDir'?)"},
      {"DriveC = c\n", "ORDELINE.CFG:1: unknown key 'DriveC' (did you mean 'Drive X'?)"},
      {"Drive = c\n", "ORDELINE.CFG:1: unknown key 'Drive' (did you mean 'Drive X'?)"},
      {"TimeSeperator = :\n", "ORDELINE.CFG:1: unknown key 'TimeSeperator' (did you mean 'TimeSeparator'?)"},
      {"DixeSeparator = :\n", "ORDELINE.CFG:1: unknown key 'DixeSeparator' (did you mean 'DateSeparator'?)"},
      {"EntryLimits = 5\n", "ORDELINE.CFG:1: unknown key 'EntryLimits' (did you mean 'EntryLimit'?)"},
      {"Colour = blue\n", "ORDELINE.CFG:1: unknown key 'Colour'"},
      {"Drive CC = c\n", "ORDELINE.CFG:1: unknown key 'Drive CC'"},  // three edits from Drive
      // Quotes and ~ stay in a path.
      {"\n\n\nDrive C = \"/srv/bbs/c\"\n",
       "ORDELINE.CFG:4: drive C: \"/srv/bbs/c\" is quoted; quotes are not removed, write the path as it is"},
      {"Drive D: = 'c'\n", "ORDELINE.CFG:1: drive D: 'c' is quoted; quotes are not removed, write the path as it is"},
      {"Drive C = \"\"\n", "ORDELINE.CFG:1: drive C: \"\" is quoted; quotes are not removed, write the path as it is"},
      {"Drive C = ~/bbs/c\n", "ORDELINE.CFG:1: drive C: ~/bbs/c begins with ~; ~ is not expanded, write the whole path"},
      {"Drive C = ~\n", "ORDELINE.CFG:1: drive C: ~ begins with ~; ~ is not expanded, write the whole path"},
      {"ReportDir = \"C:\\BBS\"\n",
       "ORDELINE.CFG:1: the report directory \"C:\\BBS\" is quoted; quotes are not removed, write the path as it is"},
      {"ReportDir = 'R'\n",
       "ORDELINE.CFG:1: the report directory 'R' is quoted; quotes are not removed, write the path as it is"},
      // At most 60 bytes of a key or value are quoted.
      {"EntryLimit = " + huge + "\n",
       "ORDELINE.CFG:1: EntryLimit must be a whole number from 1 to 100000, not '" + first60 + "...'"},
      {"Drive C = " + huge + "\n", "ORDELINE.CFG:1: drive C: " + first60 + "... is not a directory"},
      {"Drive C = \"" + huge + "\"\n",
       "ORDELINE.CFG:1: drive C: \"" + std::string(59, 'x') + "... is quoted; quotes are not removed, write the path as it is"},
      {huge + " = 1\n", "ORDELINE.CFG:1: unknown key '" + first60 + "...'"},
      {"DateOrder = " + first60 + "\n", "ORDELINE.CFG:1: DateOrder must be MDY, DMY or YMD, not '" + first60 + "'"},
      {"AddDescriptions = " + huge + "y\n",
       "ORDELINE.CFG:1: AddDescriptions must be yes or no, not '" + first60 + "...'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(faultOf(c.text, dir), c.message);
  }
}

TEST(Settings, BoardNameKeepsItsQuotes) {
  TempDir dir;
  EXPECT_EQ(parse("BoardName = \"The Harbour\"\n", dir).site.boardName, "\"The Harbour\"");
  EXPECT_EQ(parse("BoardName = '~'\n", dir).site.boardName, "'~'");
}

TEST(Settings, DriveLetterMayCarryItsColon) {
  TempDir dir;
  std::filesystem::create_directory(dir / "c");
  Settings s = parse("Drive C: = c\ndrive\td:=" + testing::hostPathOf(dir.path()) + "\n", dir);
  ASSERT_EQ(s.drives.size(), 2u);
  EXPECT_EQ(s.drives.at('C'), dir / "c");
  EXPECT_EQ(s.drives.at('D'), dir.path());
  // With or without its colon, it is the same drive.
  EXPECT_THROW(parse("Drive C = c\nDrive C: = c\n", dir), SettingsError);
  EXPECT_THROW(parse("Drive C:: = c\n", dir), SettingsError);
}

TEST(Settings, CrLfAndLoneCrEndLinesAsLfDoes) {
  TempDir dir;
  Settings s = parse("BoardName = Harbour\rEntryLimit = 7\rAddDescriptions = yes\r", dir);
  EXPECT_EQ(s.site.boardName, "Harbour");
  EXPECT_EQ(s.site.entryLimit, 7);
  EXPECT_TRUE(s.site.addDescriptions);
  struct Case {
    std::string text;
    int line;  // of the faulty key
  } cases[] = {
      {"\n\n\nColour = 1\n", 4},
      {"\r\r\rColour = 1\r", 4},
      {"\r\n\r\n\r\nColour = 1\r\n", 4},
      {"\r\n\n\rColour = 1", 4},
      {"\r\r\nColour = 1", 3},       // a lone CR, then CR LF
      {"; a\n\rColour = 1\n", 3},     // LF, then a lone CR
      {"BoardName = a\r\rColour = 1", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(faultOf(c.text, dir), "ORDELINE.CFG:" + std::to_string(c.line) + ": unknown key 'Colour'");
  }
}

TEST(Settings, ByteOrderMarkAtTheStartIsPassedOver) {
  TempDir dir;
  EXPECT_EQ(parse("\xEF\xBB\xBF" "BoardName = Harbour\r\n", dir).site.boardName, "Harbour");
  EXPECT_EQ(parse("\xEF\xBB\xBF", dir).site.boardName, "");
  EXPECT_EQ(faultOf("\xEF\xBB\xBF; c\r\nColour = 1\r\n", dir), "ORDELINE.CFG:2: unknown key 'Colour'");
  // Only at the start of the file: elsewhere it belongs to the key.
  EXPECT_EQ(faultOf("BoardName = a\n\xEF\xBB\xBF" "EntryLimit = 5\n", dir),
            "ORDELINE.CFG:2: unknown key '\xEF\xBB\xBF" "EntryLimit'");
}

TEST(Settings, TheExampleFileLeavesEverySettingAtItsDefault) {
  TempDir dir;
  CountrySettings locale{DateOrder::dayMonthYear, '.', '-'};
  std::string example = testing::hostPathOf(std::filesystem::path(ORDELINE_SOURCE_DIR "/examples/ORDELINE.CFG.example"));
  Settings s = load(dir, example, locale);
  ASSERT_TRUE(s.file.has_value());
  EXPECT_EQ(*s.file, std::filesystem::path(example));
  EXPECT_EQ(s.site.boardName, "");
  EXPECT_EQ(s.site.reportDir, "");
  EXPECT_EQ(s.site.entryLimit, 500);
  EXPECT_FALSE(s.site.addDescriptions);
  EXPECT_FALSE(s.site.continuationMarker);
  // With no Drive line Windows's own drives are the board's.
#ifndef _WIN32
  EXPECT_TRUE(s.drives.empty());
#endif
  EXPECT_EQ(s.country.dateOrder, DateOrder::dayMonthYear);
  EXPECT_EQ(s.country.dateSeparator, '.');
  EXPECT_EQ(s.country.timeSeparator, '-');
}

TEST(Settings, AddDescriptionsIsYesOrNoInAnyCaseAndOffByDefault) {
  TempDir dir;
  EXPECT_FALSE(parse("BoardName = x\n", dir).site.addDescriptions);
  for (const char* value : {"yes", "YES", "Yes", "  yEs\t"}) {
    EXPECT_TRUE(parse(std::string("AddDescriptions =") + value + "\r\n", dir).site.addDescriptions) << value;
  }
  for (const char* value : {"no", "NO", "nO"}) {
    EXPECT_FALSE(parse(std::string("adddescriptions = ") + value + "\n", dir).site.addDescriptions) << value;
  }
}

TEST(Settings, ContinuationMarkerIsYesOrNoInAnyCaseAndOffByDefault) {
  TempDir dir;
  EXPECT_FALSE(parse("AddDescriptions = yes\n", dir).site.continuationMarker);
  for (const char* value : {"yes", "YES", "Yes", "  yEs\t"}) {
    Settings s = parse(std::string("ContinuationMarker =") + value + "\r\n", dir);
    EXPECT_TRUE(s.site.continuationMarker) << value;
    EXPECT_FALSE(s.site.addDescriptions) << value;
  }
  for (const char* value : {"no", "NO", "nO"}) {
    EXPECT_FALSE(parse(std::string("continuationmarker = ") + value + "\n", dir).site.continuationMarker) << value;
  }
  struct Case {
    std::string text;
    std::string message;
  } faults[] = {
      {"ContinuationMarker = on\n", "ORDELINE.CFG:1: ContinuationMarker must be yes or no, not 'on'"},
      {"; x\nCONTINUATIONMARKER =\n", "ORDELINE.CFG:2: ContinuationMarker must be yes or no, not ''"},
      {"ContinuationMarker = yes\ncontinuationMarker = no\n", "ORDELINE.CFG:2: 'continuationMarker' is set twice"},
      {"ContinuationMarkers = yes\n",
       "ORDELINE.CFG:1: unknown key 'ContinuationMarkers' (did you mean 'ContinuationMarker'?)"},
      {"ContinuatonMarker = yes\n",
       "ORDELINE.CFG:1: unknown key 'ContinuatonMarker' (did you mean 'ContinuationMarker'?)"},
  };
  for (const Case& c : faults) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(faultOf(c.text, dir), c.message);
  }
}

// Nothing mounted, or a share down: the drive is out for the run, an
// outage, and the line is no fault.
TEST(Settings, ADriveWhoseDirectoryIsNotThereIsOut) {
  TempDir dir;
  std::filesystem::create_directory(dir / "c");
  testing::writeBytes(dir / "a-file", "x");
  const std::string absent = testing::hostPathOf(dir / "mnt" / "cdrom");
  // std::filesystem makes no links on Windows.
#ifdef _WIN32
  for (const std::string& value : {absent, std::string("cdrom"), std::string("a-file/cdrom"),
#else
  std::filesystem::create_symlink(dir / "unmounted", dir / "automount");
  for (const std::string& value : {absent, std::string("cdrom"), std::string("a-file/cdrom"),  // ENOTDIR
                                   std::string("automount"),  // a link to nothing
#endif
                                   // One quote, or two different ones, is no quoting.
                                   std::string("\""), std::string("\"c'")}) {
    SCOPED_TRACE(value);
    Settings s = parse("Drive C = c\nDrive d: = " + value + "\n", dir);
    EXPECT_EQ(s.drives, (DriveMap{{'C', testing::hostPathOf(dir / "c")}}));
    ASSERT_EQ(s.drivesOut, (std::map<char, DriveOut>{{'D', DriveOut{value, false}}}));
    EXPECT_EQ(driveOutNotice('D', s.drivesOut.at('D')),
              "drive D: " + value + " is not there: its areas are treated as out");
  }
}

TEST(Settings, ADriveWhoseDirectoryCannotBeSearchedIsOut) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder closed by its mode bits: Windows folders have none";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "root searches every folder";
  TempDir dir;
  std::filesystem::create_directories(dir / "locked" / "cdrom");
  std::filesystem::create_directory(dir / "shut");
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::none);
  std::filesystem::permissions(dir / "shut", std::filesystem::perms::none);
  // Inside a folder that cannot be searched, and a folder that cannot be.
  for (const std::string& value : {std::string("locked/cdrom"), std::string("shut")}) {
    SCOPED_TRACE(value);
    Settings s = parse("Drive E = " + value + "\n", dir);
    EXPECT_TRUE(s.drives.empty());
    ASSERT_EQ(s.drivesOut, (std::map<char, DriveOut>{{'E', DriveOut{value, true}}}));
    EXPECT_EQ(driveOutNotice('E', s.drivesOut.at('E')),
              "drive E: " + value + " cannot be searched: its areas are treated as out");
  }
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
  std::filesystem::permissions(dir / "shut", std::filesystem::perms::owner_all);
#endif
}

// Out at the start is out for the run: a directory that turns up later is
// not taken, and nothing on the drive opens.
TEST(Settings, ADriveThatIsOutStaysOutWhenItsDirectoryAppears) {
  TempDir dir;
  Settings s = parse("Drive D = cdrom\n", dir);
  std::filesystem::create_directories(dir / "cdrom" / "FILES");
  testing::writeBytes(dir / "cdrom" / "FILES" / "A.ZIP", "x");
  DosPaths paths(s.drives, testing::hostPathOf(dir.path()), lettersOut(s));
  try {
    paths.findExisting("D:\\FILES\\A.ZIP");
    ADD_FAILURE() << "a file on a drive that is out was found";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "D:\\FILES\\A.ZIP: drive D: is out");
  }
  EXPECT_THROW(paths.findForCreating("D:\\FILES\\NEW.LST"), Failure);
  DosPaths::EntryKind kind;
  EXPECT_FALSE(paths.findEntry("d:\\FILES\\A.ZIP", kind).has_value());
}

TEST(Settings, DifferentDrivesMayEachHaveALine) {
  TempDir dir;
  Settings s = parse("Drive C = .\nDrive D = .\n", dir);
  EXPECT_EQ(s.drives.size(), 2u);
}

TEST(Settings, FindsTheFileWithoutRegardToCase) {
  TempDir dir;
  testing::writeBytes(dir / "ordeline.cfg", "BoardName = Lower\n");
  Settings s = load(dir, std::nullopt, {});
  EXPECT_EQ(s.site.boardName, "Lower");
}

TEST(Settings, NoFileKeepsTheDefaults) {
  TempDir dir;
  Settings s = load(dir, std::nullopt, CountrySettings{DateOrder::yearMonthDay, '-', '.'});
  EXPECT_EQ(s.site.boardName, "");
  EXPECT_EQ(s.country.dateOrder, DateOrder::yearMonthDay);
  EXPECT_FALSE(s.file.has_value());
}

TEST(Settings, VariableNamesTheFile) {
  TempDir dir;
  testing::writeBytes(dir / "elsewhere.conf", "BoardName = Named\n");
  testing::writeBytes(dir / "ORDELINE.CFG", "BoardName = Local\n");
  EXPECT_EQ(load(dir, std::string("elsewhere.conf"), {}).site.boardName, "Named");
  EXPECT_THROW(load(dir, std::string("missing.conf"), {}), SettingsError);
}

}  // namespace
}  // namespace ordeline
