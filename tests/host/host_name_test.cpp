#include "host/host_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ordeline {
namespace {

// Every byte DOS names may hold comes back from its host name as it was,
// so that a name the board writes finds the file it named.
TEST(HostNames, EveryBoardByteSurvivesItsHostName) {
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    std::string board = "A";
    board += static_cast<char>(byte);
    board += ".TXT";
    EXPECT_EQ(boardNameOf(hostNameOf(board)), std::optional<std::string>(board));
  }
}

TEST(HostNames, AreTheBoardsBytesOnPosixAndItsCharactersOnWindows) {
  struct Case {
    const char* host;
    std::optional<std::string> board;
  };
#ifdef _WIN32
  const Case cases[] = {
      {"caf\xC3\xA9.zip", "caf\x82.zip"},        // U+00E9
      {"\xC3\x84RGER.TXT", "\x8ERGER.TXT"},      // U+00C4
      {"NBSP\xC2\xA0.TXT", "NBSP\xFF.TXT"},      // U+00A0, the last byte
      {"\xE2\x96\x91.TXT", "\xB0.TXT"},          // a shade, U+2591
      {"\xE2\x82\xAC.ZIP", std::nullopt},        // the euro sign: none
      {"A\xCC\x88.TXT", std::nullopt},           // a combining mark: none
      {"\xE9t\xE9.zip", std::nullopt},           // no UTF-8
  };
#else
  const Case cases[] = {
      {"caf\x82.zip", "caf\x82.zip"},
      {"caf\xC3\xA9.zip", "caf\xC3\xA9.zip"},    // UTF-8 is bytes too
      {"\xE9t\xE9.zip", "\xE9t\xE9.zip"},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(boardNameOf(c.host), c.board);
    if (c.board) {
      EXPECT_EQ(hostNameOf(*c.board), c.host);
    }
  }
}

// A command line's words: a character the board has not cannot name a
// board file, and becomes "?", which no DOS name holds.
TEST(HostNames, CommandLineTextBecomesTheBoardsBytes) {
#ifdef _WIN32
  EXPECT_EQ(boardTextOf("C:\\F\xC3\xAATES\\FORUMS.DAT"), "C:\\F\x88TES\\FORUMS.DAT");
  EXPECT_EQ(boardTextOf("\xE2\x82\xAC.DAT"), "?.DAT");
#else
  EXPECT_EQ(boardTextOf("F\x88TES.DAT"), "F\x88TES.DAT");
  EXPECT_EQ(boardTextOf("F\xC3\xAATES.DAT"), "F\xC3\xAATES.DAT");
#endif
}

}  // namespace
}  // namespace ordeline
