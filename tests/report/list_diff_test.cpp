/*
 * Checks listDiff by two routes: fixed cases compare its text exactly, while random and very long
 * lists are checked by what the diff does. For the second route, applied replays a diff on the old
 * lines and must arrive at the new ones. On short random lists, changedLines must also equal the
 * minimum that commonLength implies. The expected texts share one pair of label lines, which both
 * helpers allow for when they read a diff.
 */
#include "report/list_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "listfile/list_writer.h"
#include "support/run_harness.h"

namespace ordeline {
namespace {

using testing::consoleLines;
using testing::fileLines;

const std::string dosPath = "C:\\BBS\\LISTS\\GAMES.LST";
const std::string hostPath = "/srv/bbs/c/BBS/LISTS/GAMES.LST";
const std::string labels = "--- " + dosPath + " (" + hostPath + ")\n+++ " + dosPath + " (new)\n";

// The month is fixed, so two readings differ just in day and hour, enough to give two different
// date lines.
ClockReading at(int day, int hour) {
  ClockReading reading;
  reading.date = std::chrono::year{1995} / 3 / day;
  reading.hour = hour;
  return reading;
}

TEST(ListDiff, HunksAsDiffWritesThem) {
  // The ranges and the joining of hunks are those of `diff -U1` on the same lines.
  const std::vector<std::string> eight = {"a", "b", "c", "d", "e", "f", "g", "h"};
  const std::string dateBefore = lastUpdatedLine(at(20, 10));
  const std::string dateAfter = lastUpdatedLine(at(31, 23));
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    std::string hunks;  // empty: no diff at all
  } cases[] = {
      {"insert at the start", fileLines({"a", "b", "c"}), fileLines({"z", "a", "b", "c"}), "@@ -1 +1,2 @@\n+z\n a\n"},
      {"insert at the end", fileLines({"a", "b", "c"}), fileLines({"a", "b", "c", "z"}), "@@ -3 +3,2 @@\n c\n+z\n"},
      {"change in the middle", fileLines({"a", "b", "c", "d", "e"}), fileLines({"a", "b", "X", "d", "e"}),
       "@@ -2,3 +2,3 @@\n b\n-c\n+X\n d\n"},
      {"one line for two", fileLines({"a", "b", "c"}), fileLines({"a", "B", "C", "c"}), "@@ -1,3 +1,4 @@\n a\n-b\n+B\n+C\n c\n"},
      {"deletion", fileLines({"a", "b", "c", "d"}), fileLines({"a", "c", "d"}), "@@ -1,3 +1,2 @@\n a\n-b\n c\n"},
      {"changes three lines apart: two hunks", fileLines(eight), fileLines({"a", "B", "c", "d", "e", "F", "g", "h"}),
       "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n@@ -5,3 +5,3 @@\n e\n-f\n+F\n g\n"},
      {"changes two lines apart: one hunk", fileLines(eight), fileLines({"a", "B", "c", "d", "E", "f", "g", "h"}),
       "@@ -1,6 +1,6 @@\n a\n-b\n+B\n c\n d\n-e\n+E\n f\n"},
      {"empty old list", "", fileLines({"a", "b"}), "@@ -0,0 +1,2 @@\n+a\n+b\n"},
      {"every line gone", fileLines({"a", "b"}), "", "@@ -1,2 +0,0 @@\n-a\n-b\n"},
      {"last line without its end", "a\r\nb", fileLines({"a", "c"}), "@@ -1,2 +1,2 @@\n a\n-b\n+c\n"},
      {"only the line ends differ", consoleLines({"a", "b"}), fileLines({"a", "b"}), ""},
      {"equal apart from the date line", fileLines({"top", dateBefore, "rule", "x"}), fileLines({"top", dateAfter, "rule", "x"}),
       ""},
      {"the date line as context", fileLines({"top", dateBefore, "x"}), fileLines({"top", dateAfter, "y"}),
       "@@ -2,2 +2,2 @@\n " + dateBefore + "\n-x\n+y\n"},
      {"a date line is no other line", fileLines({"top", "x"}), fileLines({"top", dateAfter}),
       "@@ -1,2 +1,2 @@\n top\n-x\n+" + dateAfter + "\n"},
      {"nothing at all", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without hunks even the labels must be missing, so a caller can test for an empty string.
    EXPECT_EQ(listDiff(c.before, c.after, dosPath, hostPath, lastUpdatedLead()), c.hunks.empty() ? "" : labels + c.hunks);
  }
}

TEST(ListDiff, CodePageBytesStayAsTheyAre) {
  // The hex escapes end at the O and at the space, since neither is a hex digit.
  std::string before = fileLines({"GAME.ZIP   \xAEOFFLINE\xAF 01-02-95  a game"});
  std::string after = fileLines({"GAME.ZIP        12  01-02-95  a game"});
  EXPECT_EQ(listDiff(before, after, dosPath, hostPath, lastUpdatedLead()), labels + "@@ -1 +1 @@\n-GAME.ZIP   \xAEOFFLINE\xAF 01-02-95  a game\n"
                                                                 "+GAME.ZIP        12  01-02-95  a game\n");
}

// The hunks of a diff applied to the old lines; fails the test where a
// hunk does not fit them.
std::vector<std::string> applied(const std::vector<std::string>& before, const std::string& diff) {
  std::vector<std::string> lines;
  // An empty diff yields no lines here, so the hunk loop is skipped and the old list comes back
  // whole.
  for (std::size_t start = 0, end; (end = diff.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(diff.substr(start, end - start));
  }
  std::vector<std::string> after;
  std::size_t next = 0;  // the old line to copy next
  for (std::size_t k = 2; k < lines.size();) {
    // A count of one is left out of a range, so it is the default: "-3 +3,2" fills just oldStart
    // and leaves oldCount at 1.
    long oldStart = 0, oldCount = 1, newStart = 0, newCount = 1;
    const std::string& header = lines[k];
    if (std::sscanf(header.c_str(), "@@ -%ld,%ld +", &oldStart, &oldCount) != 2) {
      EXPECT_EQ(std::sscanf(header.c_str(), "@@ -%ld +", &oldStart), 1) << header;
    }
    std::string added = header.substr(header.find('+'));
    if (std::sscanf(added.c_str(), "+%ld,%ld @@", &newStart, &newCount) != 2) {
      EXPECT_EQ(std::sscanf(added.c_str(), "+%ld @@", &newStart), 1) << header;
    }
    // Starts count from 1, so "-5,3" means index 4. With a zero count the start names the line
    // before the hunk, which is already the right index: "-0,0" gives 0.
    std::size_t first = static_cast<std::size_t>(oldCount == 0 ? oldStart : oldStart - 1);
    EXPECT_GE(first, next) << header;
    while (next < first) after.push_back(before[next++]);
    // The new lines made so far fix where the hunk must start: four lines before it mean "+5". An
    // emptied list has "+0,0", hence no added one.
    EXPECT_EQ(static_cast<long>(after.size()) + (newCount == 0 ? 0 : 1), newStart) << header;
    long oldSeen = 0, newSeen = 0;
    // Each hunk line begins with its mark, so an '@' in first place can only be the next header. k
    // stops there, which is why the outer loop has no step of its own.
    for (++k; k < lines.size() && lines[k][0] != '@'; ++k) {
      char mark = lines[k][0];
      std::string text = lines[k].substr(1);
      if (mark != '+') {
        EXPECT_LT(next, before.size());
        // EXPECT_LT records the failure but goes on, so this return keeps the index below in
        // range.
        if (next >= before.size()) return after;
        EXPECT_EQ(text, before[next]);
        ++next;
        ++oldSeen;
      }
      // A context line passes both tests and counts on both sides.
      if (mark != '-') {
        after.push_back(text);
        ++newSeen;
      }
    }
    EXPECT_EQ(oldSeen, oldCount) << header;
    EXPECT_EQ(newSeen, newCount) << header;
  }
  while (next < before.size()) after.push_back(before[next++]);
  return after;
}

// Length of the longest common subsequence. Cell [i][j] answers for the tails from i and j, so
// filling runs backwards from the zero row and column of the empty tails.
std::size_t commonLength(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::vector<std::size_t>> table(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
  for (std::size_t i = a.size(); i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;) {
      table[i][j] = a[i] == b[j] ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
    }
  }
  return table[0][0];
}

// The search starts at the first line end, so the "---" label is never counted, but "+++" is and
// comes off at the end. One inserted line counts 2 - 1 = 1.
std::size_t changedLines(const std::string& diff) {
  std::size_t count = 0;
  for (std::size_t at = diff.find('\n'); at != std::string::npos && at + 1 < diff.size(); at = diff.find('\n', at + 1)) {
    if (diff[at + 1] == '-' || diff[at + 1] == '+') ++count;
  }
  return count - (diff.empty() ? 0 : 1);  // the "+++" line
}

TEST(ListDiff, RandomListsGiveTheShortestDiffThatApplies) {
  std::mt19937 random(23);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    auto lines = [&] {
      std::vector<std::string> made(random() % 14);
      // Four letters over at most 13 lines repeat often, so many alignments compete and a poor
      // choice shows up as a longer diff.
      for (std::string& line : made) line = std::string(1, static_cast<char>('a' + random() % 4));
      return made;
    };
    std::vector<std::string> before = lines(), after = lines();
    std::string diff = listDiff(fileLines(before), fileLines(after), dosPath, hostPath, lastUpdatedLead());
    EXPECT_EQ(diff.empty(), before == after);
    EXPECT_EQ(applied(before, diff), after);
    // Lines outside the common subsequence are each removed or added once: "abc" to "zabc" is 3 +
    // 4 - 2 * 3 = 1.
    EXPECT_EQ(changedLines(diff), before.size() + after.size() - 2 * commonLength(before, after)) << diff;
  }
}

TEST(ListDiff, ListOfFiftyThousandEntries) {
  std::vector<std::string> before;
  for (int k = 0; k < 50000; ++k) before.push_back("FILE" + std::to_string(100000 + k) + ".ZIP  an entry");
  // A few changes far apart give just their hunks.
  std::vector<std::string> after = before;
  after[10000] = "CHANGED.ZIP  marked";
  after.erase(after.begin() + 30000);
  std::string diff = listDiff(fileLines(before), fileLines(after), dosPath, hostPath, lastUpdatedLead());
  EXPECT_EQ(diff, labels + "@@ -10000,3 +10000,3 @@\n " + before[9999] + "\n-" + before[10000] + "\n+" + after[10000] +
                      "\n " + before[10001] + "\n@@ -30000,3 +30000,2 @@\n " + before[29999] + "\n-" +
                      before[30000] + "\n " + before[30001] + "\n");

  // Sorted from no order at all: every line moves, the diff still applies.
  std::vector<std::string> shuffled = before;
  // The order may differ between standard libraries, so the check relies on no particular shuffle.
  // Minimality is not checked here, as commonLength would need about 2.5 billion cells.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  std::string sorting = listDiff(fileLines(shuffled), fileLines(before), dosPath, hostPath, lastUpdatedLead());
  EXPECT_EQ(applied(shuffled, sorting), before);
}

}  // namespace
}  // namespace ordeline
