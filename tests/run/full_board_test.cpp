// The sample board of examples/ through both passes at a fixed clock, every
// output compared with the golden files beside this test. Set
// ORDELINE_UPDATE_GOLDEN=1 to write them anew after a deliberate change.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "forum/forum_text_reader.h"
#include "support/board.h"
#include "support/host_files.h"

namespace ordeline {
namespace {

using namespace testing;

const std::filesystem::path source = std::filesystem::path(ORDELINE_SOURCE_DIR) / "examples" / "board";
const std::filesystem::path golden = std::filesystem::path(ORDELINE_SOURCE_DIR) / "tests" / "run" / "golden" / "full_board";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

void compareWithGolden(const std::string& name, const std::string& actual) {
  std::filesystem::path file = golden / name;
  if (std::getenv("ORDELINE_UPDATE_GOLDEN") != nullptr) {
    writeBytes(file, actual);
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(actual, readBytes(file)) << name;
}

TEST(FullBoard, BothPassesOverTheSampleBoard) {
  Board board;
  std::filesystem::copy(source, board.dir.path(), std::filesystem::copy_options::recursive);
  // FORUMS.DAT from the readable text, as ordeline-forums make writes it.
  board.file("c/BBS/FORUMS.DAT", forumFileFromText(board.read("forums.txt"), "forums.txt"));
  for (const char* folder : {"c/BBS/LISTS", "c/BBS/AREAS"}) {
    for (const auto& item : std::filesystem::directory_iterator(board.path(folder))) {
      std::string text = replaced(readBytes(item.path()), "@RECENT@", "03-28-95");
      writeBytes(item.path(), replaced(text, "\n", "\r\n"));
    }
  }
  for (const char* folder : {"c/BBS/UPLOADS", "c/BBS/FILES"}) {
    for (const auto& item : std::filesystem::recursive_directory_iterator(board.path(folder))) {
      if (item.is_regular_file()) setModified(item.path(), 1995, 3, 20);
    }
  }

  RunResult result = runProgram(board.setup, {"C:\\BBS\\FORUMS.DAT", "/A"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The host paths beside the report files lie in the test's own folder.
  std::string console = result.out;
#ifdef _WIN32
  // The golden host paths are spelt with "/": so is the Windows report folder's.
  console = replaced(console, testing::hostPathOf(board.path("c/BBS/REPORTS")) + "\\",
                     testing::hostPathOf(board.dir.path()) + "/c/BBS/REPORTS/");
#endif
  compareWithGolden("console.txt", replaced(console, testing::hostPathOf(board.dir.path()), "@BOARD@"));
  compareWithGolden("ORDELINE.TXT", board.read("c/BBS/REPORTS/ORDELINE.TXT"));
  compareWithGolden("NEWFILES.DAT", board.read("c/BBS/REPORTS/NEWFILES.DAT"));
  for (const char* list : {"GENERAL.LST", "GAMES.LST", "UTILS.LST", "DOCS.LST", "SYSOP.LST", "ADVENT.LST"}) {
    compareWithGolden(list, board.read(std::string("c/BBS/LISTS/") + list));
  }
  EXPECT_FALSE(board.exists("c/BBS/LISTS/MIRROR.LST"));  // its upload directory belongs to Games
  EXPECT_FALSE(board.exists("_1.2"));
}

}  // namespace
}  // namespace ordeline
