// --diff over runs of the built program: each list it rewrote with a change
// other than its date, as a unified diff after everything else.

#include <gtest/gtest.h>

#include <locale.h>

#include "text/code_page.h"
#include "support/host_files.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Lines 7 to 10 of a Games list's header (the counts and their frames).
std::vector<std::string> countLines(int entryCount, int offlineCount, int byteTotal) {
  std::vector<std::string> header = buildHeaderBlock("", "Games", true, entryCount, offlineCount, byteTotal, {});
  return {header.begin() + 6, header.begin() + 10};
}

std::string diffLines(char mark, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += mark + line + "\n";
  return text;
}

std::string labels(const Board& board, const std::string& list) {
  return "--- " + list + " (" + testing::hostPathOf(fs::canonical(board.path(list))) + ")\n+++ " + list + " (new)\n";
}

// The console's text from its first diff on: what follows everything else.
std::string fromFirstDiff(const std::string& out) {
  std::size_t at = out.starts_with("--- ") ? 0 : out.find("\n--- ");
  return at == std::string::npos ? std::string() : out.substr(at == 0 ? 0 : at + 1);
}

TEST(DiffOption, ShowsWhatEachRunChangedInItsLists) {
  Board board;
  board.forums({forumRecord("Games", "", "GAMES", "GAMES.LST"), forumRecord("Docs", "", "DOCS", "DOCS.LST")});
  board.file("GAMES.LST", fileLines({"\xC4\xC4 an old header \xC4\xC4", entry("KEPT.ZIP", "3", "01-02-95", "stays as it is"),
                                     entry("GONE.ZIP", "4", "01-02-95", "its file is gone"),
                                     entry("BACK.ZIP", "5", "01-02-95", "its file is back")}));
  board.file("GAMES/KEPT.ZIP", "abc");
  board.file("GAMES/GONE.ZIP", "abcd");
  board.file("DOCS.LST", fileLines({entry("READ.ME", "2", "01-02-95", "never changes")}));
  board.file("DOCS/READ.ME", "ab");
  // The first run puts every list in order: BACK.ZIP is marked.
  RunResult first = execProgram(board.dir.path(), {"FORUMS.DAT", "/A"});
  ASSERT_EQ(first.status, 0) << first.err;

  // The second marks GONE.ZIP, restores BACK.ZIP, adds NEWONE.ZIP and
  // creates the list of a new forum; the Docs list gets only a new date.
  board.forums({forumRecord("Games", "", "GAMES", "GAMES.LST"), forumRecord("Docs", "", "DOCS", "DOCS.LST"),
                forumRecord("Fresh", "", "FRESH", "FRESH.LST")});
  fs::remove(board.path("GAMES/GONE.ZIP"));
  board.file("GAMES/BACK.ZIP", "12345");
  board.file("GAMES/NEWONE.ZIP", "1234567");
  board.file("FRESH/FIRST.ZIP", "1");
  for (const char* file : {"GAMES/BACK.ZIP", "GAMES/NEWONE.ZIP", "FRESH/FIRST.ZIP"}) {
    setModified(board.path(file), 1995, 3, 20);
  }
  const std::string kept = entry("KEPT.ZIP", "3", "01-02-95", "stays as it is");
  const std::string backMarked = offlineEntry("BACK.ZIP", "01-02-95", "its file is back");
  const std::string backRestored = entry("BACK.ZIP", "5", "03-20-95", "its file is back");
  const std::string gone = entry("GONE.ZIP", "4", "01-02-95", "its file is gone");
  const std::string goneMarked = offlineEntry("GONE.ZIP", "01-02-95", "its file is gone");
  const std::string added = "NEWONE.ZIP          7  03-20-95";
  RunResult second = execProgram(board.dir.path(), {"FORUMS.DAT", "/A", "/Q", "--diff"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err, "");

  std::vector<std::string> before = countLines(3, 1, 3 + 4);
  std::vector<std::string> after = countLines(4, 1, 5 + 3 + 7);
  std::vector<std::string> fresh = buildHeaderBlock("", "Fresh", true, 1, 0, 1, {});
  std::string created = board.read("FRESH.LST");
  std::size_t dateAt = created.find(lastUpdatedLead());
  ASSERT_NE(dateAt, std::string::npos);
  fresh[4] = created.substr(dateAt, created.find("\r\n", dateAt) - dateAt);
  fresh.push_back("FIRST.ZIP           1  03-20-95");
  std::string games = labels(board, "GAMES.LST") + "@@ -7,4 +7,4 @@\n " + before[0] + "\n-" + before[1] + "\n-" +
                      before[2] + "\n+" + after[1] + "\n+" + after[2] + "\n " + before[3] + "\n" +
                      "@@ -12,4 +12,5 @@\n " + columnsBottom() + "\n-" + backMarked + "\n-" + gone + "\n+" +
                      backRestored + "\n+" + goneMarked + "\n " + kept + "\n+" + added + "\n";
  EXPECT_EQ(second.out, games + labels(board, "FRESH.LST") + "@@ -0,0 +1,13 @@\n" + diffLines('+', fresh));

  // With /D the marked entry goes: the dry run shows the diff that the
  // real run then shows, on a UTF-8 console in its characters.
  std::string deleted = labels(board, "GAMES.LST") + "@@ -7,3 +7,3 @@\n " + after[0] + "\n-" + after[1] + "\n+" +
                        countLines(3, 0, 15)[1] + "\n " + after[2] + "\n" + "@@ -13,3 +13,2 @@\n " + backRestored +
                        "\n-" + goneMarked + "\n " + kept + "\n";
  RunResult dry = execProgram(board.dir.path(), {"FORUMS.DAT", "/D", "-n", "--diff"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(fromFirstDiff(dry.out), deleted);
  EXPECT_NE(board.read("GAMES.LST").find(goneMarked), std::string::npos);

#ifdef _WIN32
  // Windows shows UTF-8 on a console alone: output to a file stays bytes.
  const bool utf8 = false;
#else
  locale_t utf8Locale = ::newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  bool utf8 = utf8Locale != nullptr;
  if (utf8) ::freelocale(utf8Locale);
#endif
  RunResult third = execProgram(board.dir.path(), {"FORUMS.DAT", "/D", "--diff"}, utf8 ? "C.UTF-8" : "C");
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_LT(third.out.find("New files list was written to"), third.out.find("\n--- "));
  EXPECT_EQ(fromFirstDiff(third.out), utf8 ? cp437ToUtf8(deleted) : deleted);
  EXPECT_EQ(board.read("GAMES.LST").find(goneMarked), std::string::npos);

  // Nothing changed since: nothing to show.
  RunResult fourth = execProgram(board.dir.path(), {"FORUMS.DAT", "/D", "/Q", "--diff"});
  ASSERT_EQ(fourth.status, 0) << fourth.err;
  EXPECT_EQ(fourth.out, "");
}

}  // namespace
}  // namespace ordeline
