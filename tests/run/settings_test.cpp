#include "run/settings.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::TempDir;

Settings parse(const std::string& text, const TempDir& dir, CountrySettings country = {}) {
  return parseSettings(text, "ORDELINE.CFG", country, dir.path());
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
      "DRIVE  D=" + (dir / "d").string() + "\n"
      "DateOrder = dmy\n"
      "DateSeparator = .\n"
      "TimeSeparator = ;\n"
      "entrylimit = 100000\n",
      dir, CountrySettings{2, '-', '.'});
  EXPECT_EQ(s.site.boardName, "Caf\x82 \xC4 Board");  // converted to code page 437
  EXPECT_EQ(s.site.reportDir, "C:\\BBS\\REPORTS\\");
  ASSERT_EQ(s.drives.size(), 2u);
  EXPECT_EQ(s.drives.at('C'), dir / "c");
  EXPECT_EQ(s.drives.at('D'), dir / "d");
  EXPECT_EQ(s.country.dateOrder, 1);
  EXPECT_EQ(s.country.dateSeparator, '.');
  EXPECT_EQ(s.country.timeSeparator, ';');
  EXPECT_EQ(s.site.entryLimit, 100000);
}

TEST(Settings, DefaultsStandWhereTheFileIsSilent) {
  TempDir dir;
  Settings s = parse("ReportDir = REPORTS\\\n", dir, CountrySettings{1, '.', ':'});
  EXPECT_EQ(s.site.boardName, "");
  EXPECT_EQ(s.site.reportDir, "REPORTS\\");  // keeps its single backslash
  EXPECT_TRUE(s.drives.empty());
  EXPECT_EQ(s.site.entryLimit, 500);
  EXPECT_EQ(s.country.dateOrder, 1);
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
  struct Case {
    std::string text;
    std::string message;  // a piece of it
  } cases[] = {
      {"BoardName = ok\nthis is no setting\n", "ORDELINE.CFG:2: not a 'Key = Value' line"},
      {"Colour = blue\n", "ORDELINE.CFG:1: unknown key 'Colour'"},
      {"BoardName = a\nboardname = b\n", "ORDELINE.CFG:2: 'boardname' is set twice"},
      {"BoardName = " + std::string(78, 'x') + "\n", "ORDELINE.CFG:1: the board name has 78 characters"},
      {"BoardName = \xE2\x82\xAC uro\n", "ORDELINE.CFG:1: the board name holds a character that code page 437 cannot hold"},
      {"\n\nDrive C = no-such-dir\n", "ORDELINE.CFG:3: drive C: no-such-dir is not a directory"},
      {"Drive C = .\ndrive c = .\n", "ORDELINE.CFG:2:"},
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
    try {
      parse(c.text, dir);
      ADD_FAILURE() << "no error";
    } catch (const SettingsError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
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

TEST(Settings, DifferentDrivesMayEachHaveALine) {
  TempDir dir;
  Settings s = parse("Drive C = .\nDrive D = .\n", dir);
  EXPECT_EQ(s.drives.size(), 2u);
}

TEST(Settings, FindsTheFileWithoutRegardToCase) {
  TempDir dir;
  testing::writeBytes(dir / "ordeline.cfg", "BoardName = Lower\n");
  Settings s = loadSettings(dir.path(), std::nullopt, {});
  EXPECT_EQ(s.site.boardName, "Lower");
}

TEST(Settings, NoFileKeepsTheDefaults) {
  TempDir dir;
  Settings s = loadSettings(dir.path(), std::nullopt, CountrySettings{2, '-', '.'});
  EXPECT_EQ(s.site.boardName, "");
  EXPECT_EQ(s.country.dateOrder, 2);
}

TEST(Settings, VariableNamesTheFile) {
  TempDir dir;
  testing::writeBytes(dir / "elsewhere.conf", "BoardName = Named\n");
  testing::writeBytes(dir / "ORDELINE.CFG", "BoardName = Local\n");
  EXPECT_EQ(loadSettings(dir.path(), std::string("elsewhere.conf"), {}).site.boardName, "Named");
  EXPECT_THROW(loadSettings(dir.path(), std::string("missing.conf"), {}), SettingsError);
}

}  // namespace
}  // namespace ordeline
