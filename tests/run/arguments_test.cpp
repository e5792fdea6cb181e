// The command line as the built program meets it: a forum data file that is
// not found or not named, and the words after it, each with its exit status
// and its lines on standard error.

#include <gtest/gtest.h>

#include "run/command_line.h"
#include "support/host_files.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The board's folder as the program sees it: its current directory.
std::string hostDir(const Board& board) { return testing::hostPathOf(fs::canonical(board.dir.path())); }

const std::string giveLine = "ordeline: give the forum data file as a DOS path, for example C:\\BBS\\FORUMS.DAT\n";

TEST(Arguments, AForumDataFileThatIsNotFoundFailsAndSaysWhereItWasLookedFor) {
  struct Case {
    std::vector<std::string> arguments;
    bool settingsFile;     // ORDELINE.CFG with Drive C = c
    const char* shown;     // the name on standard output
    const char* hostPath;  // below the board's folder
    const char* hint;
  } cases[] = {
      {{"C:\\BBS\\FORUM.DAT"}, true, "C:\\BBS\\FORUM.DAT", "/c/BBS/FORUM.DAT", ""},
      {{"C:\\BBS\\FORUM.DAT", "/Q"}, true, "C:\\BBS\\FORUM.DAT", "/c/BBS/FORUM.DAT", ""},
      // A dry run ends as the real run would.
      {{"-n", "C:\\BBS\\FORUM.DAT", "/D"}, true, "C:\\BBS\\FORUM.DAT", "/c/BBS/FORUM.DAT", ""},
      // Folders found keep their host names; the rest is as written.
      {{"c:\\bbs\\new\\sub\\forums.dat"}, true, "C:\\BBS\\NEW\\SUB\\FORUMS.DAT", "/c/BBS/NEW/SUB/FORUMS.DAT", ""},
      {{"C:BBSFORUMS.DAT", "/Q"}, true, "C:BBSFORUMS.DAT", "/c/BBSFORUMS.DAT",
       " (quote the path: the shell removes backslashes)"},
      {{"nofile.dat"}, false, "NOFILE.DAT", "/NOFILE.DAT", ""},
      {{"--", "-H"}, false, "-H", "/-H", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(commandTail(c.arguments));
    Board board;
    board.file("c/BBS/FORUMS.DAT", "");
    if (c.settingsFile) board.file("ORDELINE.CFG", "Drive C = c\n");
    std::string settings = c.settingsFile ? "settings file " + hostDir(board) + withHostSeparators("/ORDELINE.CFG")
                                          : "no settings file in " + hostDir(board);
    RunResult result = execProgram(board.dir.path(), c.arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, std::string(c.shown) + " does not exist\n");
    EXPECT_EQ(result.err, "ordeline: " + std::string(c.shown) + ": not found (host path " + hostDir(board) +
                              withHostSeparators(c.hostPath) + "; " + settings + ")" + c.hint + "\n");
    EXPECT_FALSE(board.exists("ORDELINE.TXT"));
    EXPECT_FALSE(board.exists("c/BBS/NEW"));
  }
}

// The first word is all the run has to go on: a switch, a host path, a drive
// or a directory there shows the help text and fails, before the settings
// file (broken here) is read.
TEST(Arguments, AFirstWordThatNamesNoForumDataFileShowsTheHelpTextAndFails) {
  using Words = std::vector<std::string>;
  for (const Words& arguments : {Words{"/D", "FORUMS.DAT"}, Words{"FORUMS.DAT/D"}, Words{"/q"},
                                 Words{"C:/BBS/FORUMS.DAT"}, Words{"/srv/bbs/c/BBS/FORUMS.DAT", "/Q"}, Words{"C:"},
                                 Words{"C:\\BBS\\", "/X"}, Words{"..", "/D"}, Words{"*.DAT"},
                                 Words{"-n", "/A", "FORUMS.DAT"}}) {
    SCOPED_TRACE(commandTail(arguments));
    Board board;
    board.file("FORUMS.DAT", "");
    board.file("ORDELINE.CFG", "nonsense\n");
    RunResult result = execProgram(board.dir.path(), arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, consoleLines(helpText()));
    EXPECT_EQ(result.err, giveLine);
    EXPECT_FALSE(board.exists("ORDELINE.TXT"));
  }
}

TEST(Arguments, AnEmptyCommandLineAndTheQuestionMarkStillEndWell) {
  using Words = std::vector<std::string>;
  for (const Words& arguments :
       {Words{}, Words{""}, Words{"/?"}, Words{"/D", "/?"}, Words{"FORUMS.DAT", "/X", "/?"}, Words{"C:", "/?"}}) {
    SCOPED_TRACE(commandTail(arguments));
    Board board;
    board.file("FORUMS.DAT", "");
    RunResult result = execProgram(board.dir.path(), arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, consoleLines(helpText()));
    EXPECT_EQ(result.err, "");
  }
}

// One list with an entry whose file is gone and a directory file it does not
// name: each switch leaves its own mark in the report.
TEST(Arguments, SwitchWordsAreReadAndEveryOtherWordIsNamedAndIgnored) {
  struct Case {
    std::vector<std::string> words;  // after the forum data file
    bool d, a, q, s;
    std::string err;
  } cases[] = {
      {{"/d/q"}, true, false, true, false, ""},
      {{"/DAQ"}, true, false, false, false, ""},
      {{"/D/A/S", "/Q"}, true, true, true, true, ""},
      {{"/a", "/X", "-d", "/q"}, false, true, true, false, "ordeline: ignored: /X\nordeline: ignored: -d\n"},
      {{"/dx", "/Q"}, false, false, true, false, "ordeline: ignored: /dx\n"},
      {{"/D/", "//A", "/", "/Q"}, false, false, true, false,
       "ordeline: ignored: /D/\nordeline: ignored: //A\nordeline: ignored: /\n"},
      {{"-a", "two words"}, false, false, false, false,
       "ordeline: ignored: -a\nordeline: ignored: two\nordeline: ignored: words\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"forums.dat"};
    arguments.insert(arguments.end(), c.words.begin(), c.words.end());
    SCOPED_TRACE(commandTail(arguments));
    Board board;
    generalForum(board, {"KEPT.ZIP", "NEW.ZIP"});
    board.file("LISTS/GEN.LST", fileLines({entry("KEPT.ZIP", "1", "01-02-95", "kept"),
                                           entry("GONE.ZIP", "1", "01-02-95", "gone")}));
    RunResult result = execProgram(board.dir.path(), arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out.empty(), c.q) << result.out;
    std::string report = board.read("ORDELINE.TXT");
    auto holds = [&](const std::string& text) { return report.find(note(text) + "\r\n") != std::string::npos; };
    EXPECT_EQ(holds("GONE.ZIP was deleted from list"), c.d && !c.s) << report;
    EXPECT_EQ(holds("Can't Find GONE.ZIP. Skipped"), c.s) << report;
    EXPECT_EQ(holds("GONE.ZIP marked as \xAEOFFLINE\xAF"), !c.d && !c.s) << report;
    EXPECT_EQ(holds("NEW.ZIP was added to listing"), c.a) << report;
  }
}

}  // namespace
}  // namespace ordeline
