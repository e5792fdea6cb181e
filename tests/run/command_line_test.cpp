/*
 * Checks how command line words become settings, with no files and no running program.
 * splitOptions takes the host's own options out of the argument list, commandTail joins words into
 * one DOS-style tail, and readCommandLine turns such a tail into a help request, a first word that
 * names no file, or a file name with switches and ignored words. Most tests loop over a table, and
 * SCOPED_TRACE names the input that failed.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

namespace ordeline {
namespace {

// Joining loses where an argument ended: one argument "two words" is later read as two words.
TEST(CommandLine, JoinsArgumentsWithSingleBlanks) {
  EXPECT_EQ(commandTail({}), "");
  EXPECT_EQ(commandTail({"forum.dat", "/d", "/q"}), "forum.dat /d /q");
}

TEST(CommandLine, HelpCases) {
  // A blank tail asks for help, and /? wins wherever it stands, even glued to the name. "/D /?"
  // starts with a switch, which alone would name no file, yet help is the only result.
  const char* helpTails[] = {"", "   ", "/?", "FORUM.DAT /?", "FORUM.DAT /D /? /A", "/D /?", "FORUM.DAT/?"};
  for (const char* tail : helpTails) {
    SCOPED_TRACE(tail);
    EXPECT_TRUE(readCommandLine(tail).showHelp);
    EXPECT_FALSE(readCommandLine(tail).namesNoFile);
  }
}

TEST(CommandLine, AFirstWordThatNamesNoFile) {
  // A switch or a host path, a wildcard, a drive or a directory.
  const char* noFile[] = {"/D FORUM.DAT", "FORUM.DAT/D", "C:/BBS/FORUM.DAT", "/srv/bbs/FORUMS.DAT", "C:", "c: /d",
                          "C:\\", "\\", "C:\\BBS\\", "BBS\\", ".", "..", "C:\\BBS\\..", "C:...", "*.DAT",
                          "FORUM?.DAT"};
  // A last part made of dots alone counts as a directory, so "C:..." is refused, while "F." and
  // ".CFG" in the second table pass as file names.
  for (const char* tail : noFile) {
    SCOPED_TRACE(tail);
    CommandLine line = readCommandLine(tail);
    EXPECT_TRUE(line.namesNoFile);
    EXPECT_FALSE(line.showHelp);
    // Once the first word is refused, later words are not reported: in "/D FORUM.DAT" the name
    // does not appear as ignored.
    EXPECT_TRUE(line.ignored.empty());
  }
  // A drive-relative name, a host-style word and a name after "..\" are
  // names of files, found or not.
  const char* files[] = {"C:FORUMS.DAT", "-H", "--X", "..\\FORUMS.DAT", ".CFG", "C:\\BBS\\F.", "A:B"};
  for (const char* tail : files) {
    SCOPED_TRACE(tail);
    EXPECT_FALSE(readCommandLine(tail).namesNoFile);
  }
}

TEST(CommandLine, SwitchWordsAndIgnoredWords) {
  using Words = std::vector<std::string>;
  // A word counts when it starts with "/" and every piece after a "/" is made of switch letters;
  // the first letter of a piece is the one that is set. So /DAQ sets D alone and /QQ/SS sets Q and
  // S. One bad piece spoils the whole word: /A-/S sets neither, and the word is listed in its
  // original spelling.
  struct Case {
    const char* tail;
    bool d, a, q, s;
    Words ignored;
  } cases[] = {
      {"F.DAT /d/q", true, false, true, false, {}},
      {"F.DAT /DAQ", true, false, false, false, {}},  // the first letter after each "/"
      {"F.DAT /D/A/S", true, true, false, true, {}},
      {"F.DAT /QQ/SS /a", false, true, true, true, {}},
      {"F.DAT /X -a /d", true, false, false, false, {"/X", "-a"}},
      {"F.DAT /dx /Dz /d", true, false, false, false, {"/dx", "/Dz"}},  // named as written
      {"F.DAT /D/ //A / /Q", false, false, true, false, {"/D/", "//A", "/"}},  // an empty piece
      {"F.DAT -D D words  \xC4/S /S", false, false, false, true, {"-D", "D", "words", "\xC4/S"}},
      {"F.DAT /A-/S", false, false, false, false, {"/A-/S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    CommandLine line = readCommandLine(c.tail);
    EXPECT_FALSE(line.showHelp || line.namesNoFile);
    EXPECT_EQ(line.forumFileName, "F.DAT");
    EXPECT_EQ(line.options.deleteMissing, c.d);
    EXPECT_EQ(line.options.addFromDirectory, c.a);
    EXPECT_EQ(line.options.quiet, c.q);
    EXPECT_EQ(line.options.skipMissing, c.s);
    EXPECT_EQ(line.ignored, c.ignored);
  }
}

// A shell strips the backslashes from an unquoted C:\BBS\FORUMS.DAT and leaves C:BBSFORUMS.DAT.
// The sign is a single letter before the colon and no backslash, so "1:" and "BBS:" do not count.
// readCommandLine still takes such a name as a file.
TEST(CommandLine, ANameWithADrivesColonAndNoBackslashLooksUnquoted) {
  EXPECT_TRUE(looksUnquoted("C:BBSFORUMS.DAT"));
  EXPECT_TRUE(looksUnquoted("d:forums.dat"));
  EXPECT_FALSE(looksUnquoted("C:\\BBS\\FORUMS.DAT"));
  EXPECT_FALSE(looksUnquoted("C:\\FORUMS.DAT"));
  EXPECT_FALSE(looksUnquoted("FORUMS.DAT"));
  EXPECT_FALSE(looksUnquoted("1:FORUMS.DAT"));
  EXPECT_FALSE(looksUnquoted("BBS:FORUMS.DAT"));
}

TEST(CommandLine, SwitchesAndFileName) {
  // This table leaves the ignored words unchecked: for -D it shows that no option is set and that
  // the name is still read.
  struct Case {
    const char* tail;
    const char* name;
    bool d, a, q, s;
  } cases[] = {
      {"forum.dat /d /q", "FORUM.DAT", true, false, true, false},
      {"FORUM.DAT /DAQ", "FORUM.DAT", true, false, false, false},
      {"FORUM.DAT /D/A/S", "FORUM.DAT", true, true, false, true},
      {"FORUM.DAT -D", "FORUM.DAT", false, false, false, false},
      {"  forum.dat      /s   /a  ", "FORUM.DAT", false, true, false, true},
      {"c:\\bbs\\forums.dat /Q", "C:\\BBS\\FORUMS.DAT", false, false, true, false},
      // Only a to z are upper-cased; code page letters stay as they are.
      {"f\x84r.dat", "F\x84R.DAT", false, false, false, false},
      // DOS ends the tail at its CR.
      {"forum.dat\r/d", "FORUM.DAT", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    CommandLine line = readCommandLine(c.tail);
    EXPECT_FALSE(line.showHelp);
    EXPECT_EQ(line.forumFileName, c.name);
    EXPECT_EQ(line.options.deleteMissing, c.d);
    EXPECT_EQ(line.options.addFromDirectory, c.a);
    EXPECT_EQ(line.options.quiet, c.q);
    EXPECT_EQ(line.options.skipMissing, c.s);
  }
}

TEST(CommandLine, HostOptionsAreTakenOutOfTheArguments) {
  using Words = std::vector<std::string>;
  // Any word starting with "--" that is not a known option is removed from the rest, but just the
  // first is kept in unknown: "--dry-run=yes" is named, "--x" is dropped. Reading goes on after
  // it, so later words still reach the rest.
  struct Case {
    Words arguments;
    bool help, version, dryRun;
    std::string unknown;
    Words rest;
    // Last and with a default, so that rows without --diff can leave it out.
    bool diff = false;
  } cases[] = {
      {{"FORUMS.DAT", "/D"}, false, false, false, "", {"FORUMS.DAT", "/D"}},
      {{"-n", "FORUMS.DAT", "/A"}, false, false, true, "", {"FORUMS.DAT", "/A"}},
      {{"FORUMS.DAT", "--dry-run", "/Q"}, false, false, true, "", {"FORUMS.DAT", "/Q"}},
      {{"FORUMS.DAT", "-h"}, true, false, false, "", {"FORUMS.DAT"}},
      {{"--help", "--version", "--bogus"}, true, true, false, "--bogus", {}},
      // Only as written in lower case; single-dash words other than -h and
      // -n are the DOS command line's.
      {{"--HELP", "-H", "-N", "-hn"}, false, false, false, "--HELP", {"-H", "-N", "-hn"}},
      {{"--dry-run=yes", "--x"}, false, false, false, "--dry-run=yes", {}},
      // A bare -- ends the options and is dropped; what follows stays whole.
      {{"-n", "--", "--help", "-n", "/?", "--"}, false, false, true, "", {"--help", "-n", "/?", "--"}},
      {{"--", "--"}, false, false, false, "", {"--"}},
      {{"", "-", "/-n"}, false, false, false, "", {"", "-", "/-n"}},
      {{"FORUMS.DAT", "--diff", "/Q"}, false, false, false, "", {"FORUMS.DAT", "/Q"}, true},
      {{"--diff", "-n", "FORUMS.DAT"}, false, false, true, "", {"FORUMS.DAT"}, true},
      {{"FORUMS.DAT", "--DIFF", "--diff=yes"}, false, false, false, "--DIFF", {"FORUMS.DAT"}},
      {{"FORUMS.DAT", "--", "--diff"}, false, false, false, "", {"FORUMS.DAT", "--diff"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(commandTail(c.arguments));
    // Options are found before or after the file name, and the remaining words keep their order.
    HostOptions options = splitOptions(c.arguments);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
    EXPECT_EQ(options.dryRun, c.dryRun);
    EXPECT_EQ(options.diff, c.diff);
    EXPECT_EQ(options.unknown, c.unknown);
    EXPECT_EQ(options.arguments, c.rest);
  }
}

TEST(CommandLine, VersionLineCarriesTheProjectVersion) {
  // The expected number comes from the same macro as the build, so a new version needs no change
  // here.
  EXPECT_EQ(versionLine(), std::string("ordeline ") + ORDELINE_VERSION);
}

TEST(CommandLine, HelpTextHasItsFifteenLines) {
  const std::vector<std::string>& lines = helpText();
  // An assert, because the checks below index up to lines[14].
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[3], "ORDELINE file [/D] [/A] [/Q] [/S]");
  for (int i = 4; i <= 8; ++i) {  // explanations start in column 14
    EXPECT_EQ(lines[i].substr(0, 2), "  ") << i;
    EXPECT_EQ(lines[i][12], ' ') << i;
    EXPECT_NE(lines[i][13], ' ') << i;
  }
  EXPECT_EQ(lines[14], "  to the list file if they do not appear in the list file.");
}

}  // namespace
}  // namespace ordeline
