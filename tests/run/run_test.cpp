/*
 * Runs the program over small board folders and compares its exit status, its console text and the
 * report files it leaves behind. The Run tests call runProgram with a current folder and the
 * argument words; the Program tests start the built executable through runBuiltProgram or
 * execProgram, and so cover the dashed options too. Expected screens are put together from banner,
 * closing and help. Every test works in its own TempDir, and its input files must be there before
 * the run starts. Status 0 goes with a finished run or a help or version screen, 1 with a forum
 * file not found, and 255 with a settings, report or option fault.
 */
#include "run/run.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdio>

#include "run/command_line.h"
#include "support/host_files.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::consoleLines;
using testing::execProgram;
using testing::readBytes;
using testing::RunSetup;
using testing::runProgram;
using testing::TempDir;
using testing::writeBytes;

// One space, 32 horizontal strokes, a tee and 32 more strokes: 66 bytes, one per character in code
// page 437. Utf8ConsoleShowsTheBoxCharacters spells out the same line in UTF-8, so a change of
// width has to be made in both places.
std::string rule() { return " " + std::string(32, '\xC4') + "\xC2" + std::string(32, '\xC4'); }

// An empty boardName still leaves the space after the colon, which is what runs without a
// BoardName setting are compared with.
std::string banner(const std::string& boardName) {
  return consoleLines({"", "ORDELINE v.0.8 : " + boardName, "",
                       "             FILE NAME                ASSOCIATED SUBDIRECTORY", rule()});
}

// The closing lines of a run over a board without lists: each report file
// by its DOS path and its host path (in `hostDir`).
std::string closing(const std::string& reportDir, const std::filesystem::path& hostDir) {
  // reportDir is joined to the file names with nothing between, so it must be empty or end in a
  // backslash. The counts are all 0 because the forum files of the runs compared with it are
  // empty.
  return consoleLines({"", "Status report was written to " + reportDir + "ORDELINE.TXT (" + testing::hostPathOf(hostDir / "ORDELINE.TXT") + ")",
                       "New files list was written to " + reportDir + "NEWFILES.DAT (" + testing::hostPathOf(hostDir / "NEWFILES.DAT") + ")",
                       "0 lists: 0 marked, 0 restored, 0 deleted, 0 added"});
}

// The wording comes from the program's own helpText, so a comparison with this shows only which
// screen appeared; HelpTextByteForByte is what holds the wording itself.
std::string help() { return consoleLines(helpText()); }

TEST(Run, HelpTextByteForByte) {
  // Written out instead of taken from helpText, so that any change of wording, spelling or spacing
  // in the program fails here.
  std::string expected =
      "Sorts file alphabetically and verifies that the files associated with the\n"
      "text file exist.\n"
      "\n"
      "ORDELINE file [/D] [/A] [/Q] [/S]\n"
      "  file       The forum data file\n"
      "  /D         Delete entries not in the associated subdirectory\n"
      "  /A         Add entries from the associated subdirectory not in the file\n"
      "  /Q         Run quietly. Don't display status on the screen\n"
      "  /S         Do not process invalid file (won't mark OFFLINE)\n"
      "\n"
      "  The Q, S, D, & A switches are optional. If the /D switch is not used, any\n"
      "  references to non-existant files are marked OFFLINE. This program will\n"
      "  also change any files marked OFFLINE if the file actually does exist.\n"
      "  The A switch will add any files that exist in the associated subirectory\n"
      "  to the list file if they do not appear in the list file.\n";
  TempDir dir;
  writeBytes(dir / "FORUMS.DAT", "");
  // No words at all, the switch alone, and the switch last after an existing file and /q: help
  // wins over both the run and quiet mode, and no report is written.
  for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
           {}, {"/?"}, {"FORUMS.DAT", "/q", "/?"}}) {
    SCOPED_TRACE(commandTail(arguments));
    testing::RunResult result = runProgram({dir.path()}, arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, expected);
    EXPECT_FALSE(std::filesystem::exists(dir / "ORDELINE.TXT"));
  }
}

TEST(Run, HelpIsShownEvenWithABrokenSettingsFile) {
  TempDir dir;
  // A line without an equals sign is a settings fault that would end a normal run with 255. Status
  // 0 here means help is decided before the settings can stop the run.
  writeBytes(dir / "ORDELINE.CFG", "nonsense\n");
  testing::RunResult result = runProgram({dir.path()}, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, help());
}

TEST(Run, MissingForumFileEndsTheRunEvenWhenQuiet) {
  TempDir dir;
  // The name comes back in upper case in both messages, and /q does not hold back the line on
  // standard output.
  testing::RunResult result = runProgram({dir.path()}, {"nofile.dat", "/q"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "NOFILE.DAT does not exist\n");
  EXPECT_EQ(result.err, "ordeline: NOFILE.DAT: not found (host path " + testing::hostPathOf(dir / "NOFILE.DAT") +
                            "; no settings file in " + testing::hostPathOf(dir.path()) + ")\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "ORDELINE.TXT"));
  EXPECT_FALSE(std::filesystem::exists(dir / "NEWFILES.DAT"));
}

TEST(Run, ADirectoryIsNoForumFile) {
  TempDir dir;
  std::filesystem::create_directory(dir / "FORUMS.DAT");
  // The name matches, so this shows that the kind of entry counts as well: a directory is reported
  // just like a missing file.
  EXPECT_EQ(runProgram({dir.path()}, {"forums.dat"}).out, "FORUMS.DAT does not exist\n");
}

TEST(Run, BannerAndClosingLines) {
  TempDir dir;
  writeBytes(dir / "ORDELINE.CFG", "BoardName = Harbour Light\n");
  // Lower case on disk and upper case on the command line, so the run succeeds only if names are
  // matched without regard to case.
  writeBytes(dir / "forums.dat", "");
  testing::RunResult result = runProgram({dir.path()}, {"FORUMS.DAT"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, banner("Harbour Light") + closing("", dir.path()));
  EXPECT_TRUE(std::filesystem::exists(dir / "ORDELINE.TXT"));
}

TEST(Run, QuietRunWritesNothingToTheConsole) {
  TempDir dir;
  writeBytes(dir / "FORUMS.DAT", "");
  // The same kind of run as in BannerAndClosingLines, but /Q drops the banner and the closing
  // lines; the report is still written.
  testing::RunResult result = runProgram({dir.path()}, {"FORUMS.DAT", "/Q"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(std::filesystem::exists(dir / "ORDELINE.TXT"));
}

TEST(Run, DriveMapAndReportDir) {
  TempDir dir;
  std::filesystem::create_directories(dir / "c" / "BBS" / "REPORTS");
  writeBytes(dir / "c" / "BBS" / "FORUMS.DAT", "");
  // Drive C is given relative to the folder of the run, and ReportDir has no final backslash; the
  // closing lines below expect one to have been added.
  writeBytes(dir / "ORDELINE.CFG", "Drive C = c\nReportDir = C:\\BBS\\REPORTS\n");
  testing::RunResult result = runProgram({dir.path()}, {"C:\\BBS\\FORUMS.DAT"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, banner("") + closing("C:\\BBS\\REPORTS\\", dir / "c" / "BBS" / "REPORTS"));
  EXPECT_TRUE(std::filesystem::exists(dir / "c" / "BBS" / "REPORTS" / "ORDELINE.TXT"));
}

TEST(Run, Utf8ConsoleShowsTheBoxCharacters) {
  TempDir dir;
  writeBytes(dir / "FORUMS.DAT", "");
  RunSetup setup{dir.path()};
  setup.utf8Console = true;
  std::string out = runProgram(setup, {"FORUMS.DAT"}).out;
  // Each stroke is now three bytes, so the line grows from 66 bytes to 1 + 96 + 3 + 96 = 196. The
  // search puts a newline on both sides, so the line must match whole, with nothing before its
  // space or after its last stroke.
  std::string utf8Rule = " ";
  for (int i = 0; i < 32; ++i) utf8Rule += "\xE2\x94\x80";
  utf8Rule += "\xE2\x94\xAC";
  for (int i = 0; i < 32; ++i) utf8Rule += "\xE2\x94\x80";
  EXPECT_NE(out.find("\n" + utf8Rule + "\n"), std::string::npos) << out;
}

TEST(Run, BrokenSettingsEndTheRunBeforeAnyFileIsTouched) {
  TempDir dir;
  writeBytes(dir / "FORUMS.DAT", "");
  writeBytes(dir / "ORDELINE.CFG", "BoardName = ok\nDrive Q = FORUMS.DAT\n");
  testing::RunResult result = runProgram({dir.path()}, {"FORUMS.DAT"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("ORDELINE.CFG:2: drive Q"), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "ORDELINE.TXT"));
}

TEST(Run, TheExampleSettingsFileRunsAsItStands) {
  TempDir dir;
  writeBytes(dir / "FORUMS.DAT", "");
  // The run is expected to look exactly like one without a settings file: no board name in the
  // banner and the reports in the current folder.
  writeBytes(dir / "ORDELINE.CFG", readBytes(ORDELINE_SOURCE_DIR "/examples/ORDELINE.CFG.example"));
  RunSetup setup;
  setup.currentDir = dir.path();
  testing::RunResult result = runProgram(setup, {"FORUMS.DAT"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, banner("") + closing("", dir.path()));
}

TEST(Run, MissingReportDirectoryEndsTheRunWithAMessage) {
  TempDir dir;
  writeBytes(dir / "FORUMS.DAT", "");
  writeBytes(dir / "ORDELINE.CFG", "ReportDir = NOWHERE\n");
  // Quiet mode covers the screen only: the fault still has to reach standard error, naming the
  // report that could not be written.
  testing::RunResult result = runProgram({dir.path()}, {"FORUMS.DAT", "/Q"});
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.err.find("ORDELINE.TXT"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.back(), '\n');
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1);  // one line
}

// The built program itself, as a sysop runs it.
#ifdef _WIN32
// No shell on Windows: the words started directly, standard output then
// standard error (as the shell's 2>&1 gives them here).
std::pair<int, std::string> runBuiltProgram(const std::filesystem::path& dir, const std::string& arguments) {
  // Cuts at spaces only; quotes have no meaning here. A find that comes to nothing is clipped to
  // the length, so "nofile.dat /q" gives the pieces 0 to 10 and 11 to 13, and then start is 14 and
  // the loop ends. Doubled spaces and an empty string add no empty words.
  std::vector<std::string> words;
  for (std::size_t start = 0; start < arguments.size();) {
    std::size_t end = std::min(arguments.find(' ', start), arguments.size());
    if (end > start) words.push_back(arguments.substr(start, end - start));
    start = end + 1;
  }
  testing::RunResult result = execProgram(dir, words);
  return {result.status, result.out + result.err};
}
#else
std::pair<int, std::string> runBuiltProgram(const std::filesystem::path& dir, const std::string& arguments) {
  // The quotes keep spaces in the two paths together, while arguments stays bare so that the shell
  // splits it into words. The cd is what makes dir the program's current folder.
  std::string command = "cd '" + testing::hostPathOf(dir) + "' && '" ORDELINE_PROGRAM "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  // Appends by count, not as a C string, so zero bytes in the output would be kept; a read of 0
  // bytes ends the loop.
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  int status = pclose(pipe);
  // pclose gives a wait status, not the exit code. A program ended by a signal has no exit code
  // and becomes -1, which none of the callers expects.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}
#endif

TEST(Program, NoArgumentsShowsTheHelpText) {
  TempDir dir;
  auto [status, output] = runBuiltProgram(dir.path(), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, help());
}

TEST(Program, NamesAMissingForumFile) {
  TempDir dir;
  auto [status, output] = runBuiltProgram(dir.path(), "nofile.dat /q");
  EXPECT_EQ(status, 1);
  // The started program learns its current folder from the system, with symbolic links resolved,
  // whereas dir.path() may lead through one. The Run tests hand the folder over themselves and so
  // compare with the path as it is.
  std::string shown = testing::hostPathOf(std::filesystem::canonical(dir.path()));
  EXPECT_EQ(output, "NOFILE.DAT does not exist\nordeline: NOFILE.DAT: not found (host path " + shown +
                        testing::withHostSeparators("/NOFILE.DAT") + "; no settings file in " + shown + ")\n");
}

// A board folder whose settings file is broken: whatever reads it fails.
class ProgramOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    writeBytes(dir / "FORUMS.DAT", "");
    // The same fault ends a normal run with 255, so a status of 0 in these tests shows that the
    // settings were not needed. Each test gets a new fixture object and with it a new folder.
    writeBytes(dir / "ORDELINE.CFG", "nonsense\n");
  }
  TempDir dir;
};

TEST_F(ProgramOptions, HelpShowsTheHelpTextAndTheOptionsWithoutReadingTheSettings) {
  // The dashed help shows two texts, the DOS one and then the options; a run with no words or with
  // /? shows the first alone.
  std::string expected = help() + consoleLines(optionsHelpText());
  // Help wins wherever it stands: after a complete DOS command line, after an unknown option and
  // after --version.
  for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"FORUMS.DAT", "/D", "--help"}, {"--bogus", "-n", "-h"}, {"--version", "--help"}}) {
    SCOPED_TRACE(commandTail(arguments));
    testing::RunResult result = execProgram(dir.path(), arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
  }
  testing::RunResult result = execProgram(dir.path(), {"--help"});
  for (const char* option : {"--dry-run", "--diff", "--version", "--help", "-h", "-n"}) {
    // The search starts where the DOS text ends, so an option counts only if the options text
    // itself names it.
    EXPECT_NE(result.out.find(option, help().size()), std::string::npos) << option;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "ORDELINE.TXT"));
}

TEST_F(ProgramOptions, VersionShowsTheProjectVersion) {
  // Version wins over a run and over an unknown option, even one that follows it; only together
  // with --help does it give way, as the test above shows.
  for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
           {"--version"}, {"FORUMS.DAT", "/Q", "--version"}, {"--dry-run", "--version", "--bogus"}}) {
    SCOPED_TRACE(commandTail(arguments));
    testing::RunResult result = execProgram(dir.path(), arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "ordeline " ORDELINE_VERSION "\n");
    EXPECT_EQ(result.err, "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "ORDELINE.TXT"));
}

TEST(Program, AnUnknownOptionEndsTheRunWithOneLineOnStandardError) {
  TempDir dir;
  writeBytes(dir / "FORUMS.DAT", "");
  // Options are matched in exact case and take no value, so --HELP, --Version and --dry-run=yes
  // are all unknown. The faulty word stands last in each row, because the check of the message
  // looks for arguments.back().
  for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"FORUMS.DAT", "--HELP"}, {"FORUMS.DAT", "--dry-run=yes"}, {"-n", "FORUMS.DAT", "--Version"}}) {
    SCOPED_TRACE(commandTail(arguments));
    testing::RunResult result = execProgram(dir.path(), arguments);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out, "");
    // Needed before the next check: with an empty string, find gives npos and size() - 1 wraps
    // round to the same value, so the two would compare equal.
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;  // one line
    EXPECT_NE(result.err.find(" " + arguments.back() + " "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "ORDELINE.TXT"));
  }
}

TEST(Program, DoubleDashPassesWhatFollowsToTheCommandTail) {
  TempDir dir;
  writeBytes(dir / "FORUMS.DAT", "");
  // After "--" a dashed word is an ordinary file name and is put in upper case like any other,
  // while /? keeps its DOS meaning. "-H" needs no "--", since only the lower-case -h is an option.
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    int status;  // 1: a forum data file not found
  } cases[] = {
      {{"--", "--x"}, "--X does not exist\n", 1},
      {{"--", "--help"}, "--HELP does not exist\n", 1},
      {{"--", "-n", "/Q"}, "-N does not exist\n", 1},
      {{"FORUMS.DAT", "--", "/?"}, help(), 0},  // the DOS help text only
      {{"-H"}, "-H does not exist\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(commandTail(c.arguments));
    testing::RunResult result = execProgram(dir.path(), c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    // The text up to the first space, for example "--X" from "--X does not exist". In the help row
    // it yields a word of the help text, but there the expected error is empty and the name goes
    // unused.
    std::string name = c.out.substr(0, c.out.find(' '));
    EXPECT_EQ(result.err, c.status == 0 ? "" : "ordeline: " + name + ": not found (host path " +
                                                  testing::hostPathOf(std::filesystem::canonical(dir.path()) / name) +
                                                  "; no settings file in " +
                                                  testing::hostPathOf(std::filesystem::canonical(dir.path())) + ")\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "ORDELINE.TXT"));
}

}  // namespace
}  // namespace ordeline
