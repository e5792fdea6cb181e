// Names that hold code page 437 bytes above 0x7F: a POSIX host keeps them
// as those bytes, Windows as the same characters in UTF-16. Either way the
// board reads and writes the bytes, and every host gives the same files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A name as the board writes it and as the host's directory holds it (in
// the tests' spelling, UTF-8 on Windows).
struct Name {
  std::string board;
  std::string host;
};
#ifdef _WIN32
const Name fetes{"F\x88TES", "F\xC3\xAATES"};            // "FêTES"
const Name muller{"M\x81LLER.TXT", "m\xC3\xBCller.txt"};  // "müller.txt"
const Name cafe{"CAF\x82.ZIP", "caf\xC3\xA9.zip"};        // "café.zip"
const Name cafu{"CAF\x81.ZIP", "caf\xC3\xBC.zip"};        // "cafü.zip": after "café.zip" in UTF-8
#else
const Name fetes{"F\x88TES", "F\x88TES"};
const Name muller{"M\x81LLER.TXT", "m\x81ller.txt"};
const Name cafe{"CAF\x82.ZIP", "caf\x82.zip"};
const Name cafu{"CAF\x81.ZIP", "caf\x81.zip"};
#endif

TEST(BoardNames, AreFoundListedAddedAndWrittenAsTheBoardsBytes) {
  Board board;
  const std::string list = "LISTS\\" + fetes.board + ".LST";
  const std::string directory = "UPLOADS\\" + fetes.board + "\\";
  board.forums({forumRecord("General", "", "UPLOADS\\" + fetes.board, list)});
  const std::string hostList = "LISTS/" + fetes.host + ".LST";
  const std::string listed = entry(muller.board, "1", "05-31-94", "found without regard to ASCII case");
  board.file(hostList, fileLines({listed}));
  board.file("UPLOADS/" + fetes.host + "/" + muller.host, "x");
  datedFile(board, "UPLOADS/" + fetes.host + "/" + cafe.host, 7, 1995, 3, 20);
  datedFile(board, "UPLOADS/" + fetes.host + "/" + cafu.host, 8, 1995, 3, 21);

  ASSERT_EQ(board.run({"/A"}).status, 0);
  // The listing, and so the notes, go in the order of the board's bytes.
  EXPECT_EQ(board.read("ORDELINE.TXT"),
            reportHeader(board.setup, "FORUMS.DAT") +
                areaSection(list, directory,
                            {cafu.board + " is not in listing", cafu.board + " was added to listing",
                             cafe.board + " is not in listing", cafe.board + " was added to listing", "File was sorted"}));
  const std::string first = board.read(hostList);
  EXPECT_EQ(listBody(first), (std::vector<std::string>{fitField(cafu.board, 12) + "        8  03-21-95",
                                                       fitField(cafe.board, 12) + "        7  03-20-95", listed}));
  // The list was rewritten in its place: no second spelling of it is made.
  std::vector<std::string> lists;
  for (const fs::directory_entry& item : fs::directory_iterator(board.path("LISTS"))) {
    lists.push_back(genericPathOf(item.path().filename()));
  }
  EXPECT_EQ(lists, std::vector<std::string>{fetes.host + ".LST"});

  board.setup.now.hour = 11;
  ASSERT_EQ(board.run({"/A"}).status, 0);
  EXPECT_EQ(board.read("ORDELINE.TXT"), reportHeader(board.setup, "FORUMS.DAT") + areaSection(list, directory, {"File was sorted"}));
  EXPECT_EQ(withoutDateLine(board.read(hostList)), withoutDateLine(first));
}

// The built program takes its command line as the board's text: on Windows
// a character of it is the board's byte of that character.
TEST(BoardNames, TheCommandLineNamesTheForumDataFileByItsCharacters) {
  Board board;
  generalForum(board, {"ZED.ZIP"});
  board.file("LISTS/GEN.LST", fileLines({entry("ZED.ZIP", "1", "05-31-94", "the one entry")}));
  const std::string forums = board.read("FORUMS.DAT");
  fs::remove(board.path("FORUMS.DAT"));
  board.file(fetes.host + ".DAT", forums);
  RunResult result = execProgram(board.dir.path(), {fetes.host + ".DAT", "/Q"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(board.read("ORDELINE.TXT").find("Specified forum data file name was " + fetes.board + ".DAT\r\n"),
            std::string::npos)
      << board.read("ORDELINE.TXT");
}

}  // namespace
}  // namespace ordeline
