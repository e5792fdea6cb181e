// Lists that other tools wrote: lower-case and mixed-case names, other
// column layouts, bare names, "|" art, a byte 0x01 in a line, the list
// inside its own area. Runs keep every entry with its own continuation
// lines, and a second run changes nothing but the date line.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "text/text.h"
#include "support/board.h"
#include "support/forum_file.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

struct ForeignEntry {
  std::string name;                 // as the entry line names its file
  std::vector<std::string> lines;   // as the other tool wrote them
  std::vector<std::string> pieces;  // the continuation texts they stand for
  bool present = true;
};

std::string upperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A few hundred entries in the layouts that other tools use.
std::vector<ForeignEntry> foreignEntries() {
  std::vector<ForeignEntry> entries;
  for (int i = 0; i < 300; ++i) {
    std::string n = std::to_string(100 + i);
    ForeignEntry e;
    e.present = i % 7 != 3;
    switch (i % 5) {
      case 0:  // name  date time size, as Unix-hosted tools write them
        e.name = "acd" + n + ".zip";
        e.lines = {e.name + "  12-01-95  10:00  " + std::to_string(1000 + i) + "  Archiver " + n};
        break;
      case 1:  // compact NAME SIZE DATE text
        e.name = "GAME" + n + ".ZIP";
        e.lines = {e.name + " " + std::to_string(20000 + i) + " 05-31-94 A game"};
        break;
      case 2:  // the board's own layout, in mixed case
        e.name = "Tool" + n + ".Zip";
        e.lines = {entry(e.name, std::to_string(300 + i), "03-15-95", "A tool")};
        break;
      case 3:  // a bare name
        e.name = "BARE" + n + ".TXT";
        e.lines = {e.name};
        break;
      case 4:  // lower case, a description drawn with "|"
        e.name = "art" + n + ".arj";
        e.lines = {e.name + "      4711  01-02-95  Art"};
        break;
    }
    if (i % 3 == 0) {
      e.pieces = {"first line", "", "| +----+ |", "trailing blanks  "};
      e.lines.insert(e.lines.end(), {"   | first line", "   |", "   | | +----+ |", "       trailing blanks  "});
    } else if (i % 3 == 1) {
      e.pieces = {"one more line"};
      e.lines.push_back("                               one more line");
    }
    if (i == 5) {
      e.lines[0] += " \x01 smile";
      e.pieces.push_back("\x01 a line that holds 0x01");
      e.lines.push_back("    \x01 a line that holds 0x01");
    }
    entries.push_back(e);
  }
  // A file without extension.
  ForeignEntry license{"license", {"license       1234  01-01-95  The licence"}, {"of the board"}, true};
  license.lines.push_back("  | of the board");
  entries.push_back(license);
  return entries;
}

// The files of the area that no entry names: reported, and added with /A.
const std::vector<std::string> unlisted = {"NEW1.ZIP", "new2.zip", "New3.Lzh"};

void buildBoard(Board& board, const std::vector<ForeignEntry>& entries) {
  board.forums({forumRecord("Foreign", "", "FILES\\AREA", "FILES\\AREA\\FILES.BBS")});
  std::string list = "*** Files of the area, from another tool ***\r\n\r\n";
  for (const ForeignEntry& e : entries) {
    for (const std::string& line : e.lines) list += line + "\r\n";
    if (e.present) board.file("FILES/AREA/" + e.name, "x");
  }
  board.file("FILES/AREA/files.bbs", list);  // the list, in its own area, named in lower case
  for (const std::string& name : unlisted) board.file("FILES/AREA/" + name, "y");
  board.file("FILES/AREA/a long name.txt", "never seen by DOS");
}

// The continuation lines as reading takes them: blanks, one "|" marker,
// blanks, then the text.
std::string pieceOf(const std::string& line) {
  std::string_view text = trimLeftView(line);
  if (!text.empty() && text.front() == '|') text = trimLeftView(text.substr(1));
  return std::string(text);
}

// A rewritten list's entries by the upper-cased name of their file, each
// with its continuation texts; `lines` counts its entry lines.
std::map<std::string, std::vector<std::string>> entriesOf(const std::string& list, int& count) {
  std::map<std::string, std::vector<std::string>> found;
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(list.substr(start, end - start));
  }
  count = 0;
  std::vector<std::string>* current = nullptr;
  for (std::size_t i = 12; i < lines.size(); ++i) {
    if (lines[i].compare(0, 33, std::string(33, ' ')) == 0) {
      EXPECT_NE(current, nullptr) << "a continuation line before every entry";
      if (current != nullptr) current->push_back(pieceOf(lines[i]));
      continue;
    }
    ++count;
    std::string name = upperAscii(lines[i].substr(0, lines[i].find(' ')));
    EXPECT_EQ(found.count(name), 0u) << "listed twice: " << name;
    current = &found[name];
  }
  return found;
}

// The list with its date line taken out: what must not change between
// two runs over an unchanged board.
std::string withoutDateLine(const std::string& list) {
  std::size_t start = 0;
  for (int line = 0; line < 4; ++line) start = list.find("\r\n", start) + 2;
  return list.substr(0, start) + list.substr(list.find("\r\n", start));
}

TEST(ForeignList, RunsKeepEveryEntryWholeAndSettleAfterTheFirst) {
  Board board;
  std::vector<ForeignEntry> entries = foreignEntries();
  buildBoard(board, entries);

  ASSERT_EQ(board.run({"/Q"}).status, 0);
  std::string first = board.read("FILES/AREA/files.bbs");
  int count = 0;
  std::map<std::string, std::vector<std::string>> kept = entriesOf(first, count);
  EXPECT_EQ(count, static_cast<int>(entries.size()));
  for (const ForeignEntry& e : entries) {
    SCOPED_TRACE(e.name);
    ASSERT_EQ(kept.count(upperAscii(e.name)), 1u) << "entry lost";
    EXPECT_EQ(kept[upperAscii(e.name)], e.pieces);
  }
  std::string report = board.read("ORDELINE.TXT");
  for (const std::string& name : unlisted) {
    EXPECT_NE(report.find(note(upperAscii(name) + " is not in listing")), std::string::npos) << name;
  }
  EXPECT_EQ(report.find("FILES.BBS is not in listing"), std::string::npos);
  int marked = 0;
  for (std::size_t at = 0; (at = report.find(" marked as \xAEOFFLINE\xAF", at)) != std::string::npos; ++at) ++marked;
  int missing = 0;
  for (const ForeignEntry& e : entries) missing += e.present ? 0 : 1;
  EXPECT_EQ(marked, missing);

  board.setup.now.hour = 11;  // the next night's run, an hour later on the clock
  ASSERT_EQ(board.run({"/Q"}).status, 0);
  std::string second = board.read("FILES/AREA/files.bbs");
  EXPECT_NE(second, first);  // the date line moved on
  EXPECT_EQ(withoutDateLine(second), withoutDateLine(first));

  // /A adds each unlisted file once, never the list itself.
  for (int run = 0; run < 2; ++run) ASSERT_EQ(board.run({"/A", "/Q"}).status, 0);
  std::string added = board.read("FILES/AREA/files.bbs");
  std::map<std::string, std::vector<std::string>> withAdded = entriesOf(added, count);
  EXPECT_EQ(count, static_cast<int>(entries.size() + unlisted.size()));
  for (const char* name : {"NEW1.ZIP", "NEW2.ZIP", "NEW3.LZH"}) EXPECT_EQ(withAdded.count(name), 1u) << name;
  EXPECT_EQ(withAdded.count("FILES.BBS"), 0u);
  EXPECT_EQ(board.read("ORDELINE.TXT").find("is not in listing"), std::string::npos);
  // A third /A run: only the date line changes.
  ASSERT_EQ(board.run({"/A", "/Q"}).status, 0);
  EXPECT_EQ(withoutDateLine(board.read("FILES/AREA/files.bbs")), withoutDateLine(added));

  // /D takes out the entries whose files are gone, and only those.
  ASSERT_EQ(board.run({"/D", "/Q"}).status, 0);
  std::map<std::string, std::vector<std::string>> afterDelete = entriesOf(board.read("FILES/AREA/files.bbs"), count);
  for (const ForeignEntry& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(afterDelete.count(upperAscii(e.name)), e.present ? 1u : 0u);
    if (e.present) {
      EXPECT_EQ(afterDelete[upperAscii(e.name)], e.pieces);
    }
  }
  EXPECT_EQ(count, static_cast<int>(entries.size()) - missing + 3);
}

TEST(ForeignList, ByteTotalsPastTwoGibibytesShowWhole) {
  Board board;
  generalForum(board, {"BIG1.ISO", "BIG2.ISO", "BIG3.ISO"});
  board.file("LISTS/GEN.LST", fileLines({"BIG1.ISO    2000000000  01-01-95  a disc image",
                                         "BIG2.ISO    2000000000  01-01-95  another",
                                         "BIG3.ISO    2000000000  01-01-95  and one more"}));
  ASSERT_EQ(board.run({"/Q"}).status, 0);
  EXPECT_NE(board.read("LISTS/GEN.LST").find("Number of Bytes :" + rightJustify(6000000000LL, 15)),
            std::string::npos);
  EXPECT_EQ(rightJustify(6000000000LL, 15), "     6000000000");
}

TEST(ForeignList, EntryLimitDecidesWhichListsAreTooLarge) {
  struct Case {
    const char* settings;
    bool maintained;
  } cases[] = {{"", false}, {"EntryLimit = 5000\n", true}, {"entrylimit = 842\n", false}, {"ENTRYLIMIT = 843\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Board board;
    std::vector<std::string> names, lines;
    for (int i = 0; i < 842; ++i) {
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
      names.push_back("F" + std::to_string(10000 + i) + ".ZIP");
#pragma GCC diagnostic pop
      lines.push_back(entry(names.back(), "1", "05-31-94", "listed"));
    }
    generalForum(board, names);
    board.file("ORDELINE.CFG", c.settings);
    std::string old = fileLines(lines);
    board.file("LISTS/GEN.LST", old);
    ASSERT_EQ(board.run({"/Q"}).status, c.maintained ? 0 : 1);
    std::string report = board.read("ORDELINE.TXT");
    if (c.maintained) {
      EXPECT_NE(report.find(note("File was sorted")), std::string::npos);
      EXPECT_NE(board.read("LISTS/GEN.LST").find("Number of Files :          " + rightJustify(842, 5)),
                std::string::npos);
    } else {
      EXPECT_NE(report.find(note("LISTS\\GEN.LST Is Too Large To Process")), std::string::npos);
      EXPECT_EQ(board.read("LISTS/GEN.LST"), old);
    }
  }
}

}  // namespace
}  // namespace ordeline
