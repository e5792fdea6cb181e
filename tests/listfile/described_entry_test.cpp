// /A with AddDescriptions: an added archive's entry takes the archive's own
// description, and the list reads back the same in the next run.

#include "listfile/described_entry.h"

#include <gtest/gtest.h>

#include "support/archive_maker.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The added entry without description: name to 13, size in 8, blank, date in 9.
std::string bareAdded(const std::string& name, std::uintmax_t size) {
  std::string digits = std::to_string(size);
  return fitField(name, 13) + std::string(8 - digits.size(), ' ') + digits + "  03-20-95";
}

// A board whose uploads directory holds, unlisted: a ZIP and a 7-Zip with
// descriptions, a ZIP without one and a text file; and a listed ZIP with a
// description of its own, whose entry stays as it is.
struct DescribedBoard {
  Board board;
  DescribedBoard(const std::string& settings) {
    generalForum(board, {});
    const ArchiveKind zip{"zip", "zip:compression=deflate", ""};
    const ArchiveKind sevenZip{"7zip", "", ""};
    // An inner empty line and a '|' line, which must read back the same.
    put("GAME.ZIP", makeArchive(zip, {{"GAME.EXE", std::string(500, 'g')},
                                      {"FILE_ID.DIZ", "SUPER GAME v1.0\r\n\r\n| (c) 1994 Author\r\nlast line\r\n"}}));
    put("TOOLS.7Z", makeArchive(sevenZip, {{"DESC.SDI", "Handy tools\rfor sysops"}}));
    put("PLAIN.ZIP", makeArchive(zip, {{"README.TXT", "no description here"}}));
    put("NOTES.TXT", "FILE_ID.DIZ\r\nplain text\r\n");
    put("LISTED.ZIP", makeArchive(zip, {{"FILE_ID.DIZ", "NOT TAKEN"}}));
    board.file("LISTS/GEN.LST", fileLines({entry("LISTED.ZIP", "1", "05-31-94", "the sysop's own words")}));
    if (!settings.empty()) board.file("ORDELINE.CFG", settings);
  }
  void put(const std::string& name, const std::string& bytes) {
    board.file("UPLOADS/GEN/" + name, bytes);
    setModified(board.path("UPLOADS/GEN/" + name), 1995, 3, 20);
  }
  std::string bare(const std::string& name) const {
    return bareAdded(name, std::filesystem::file_size(board.path("UPLOADS/GEN/" + name)));
  }
};

TEST(DescribedEntry, AddedArchivesTakeTheirDescriptionAndReadBackTheSame) {
  DescribedBoard described("; descriptions from the archives\r\nAddDescriptions = Yes\r\n");
  Board& board = described.board;
  ASSERT_EQ(board.run({"/A", "/Q"}).status, 0);

  std::vector<std::string> body = {
      described.bare("GAME.ZIP") + "  SUPER GAME v1.0",
      pad33 + "|",
      pad33 + "|| (c) 1994 Author",
      pad33 + "last line",
      entry("LISTED.ZIP", "1", "05-31-94", "the sysop's own words"),
      described.bare("NOTES.TXT"),
      described.bare("PLAIN.ZIP"),
      described.bare("TOOLS.7Z") + "  Handy tools",
      pad33 + "for sysops",
  };
  ASSERT_EQ(body[0].find("SUPER"), 33u);  // the description column, 34
  std::vector<std::string> first = linesOf(board.read("LISTS/GEN.LST"));
  ASSERT_EQ(first.size(), 12 + body.size());
  EXPECT_EQ(std::vector<std::string>(first.begin() + 12, first.end()), body);
  // The new-files list carries the added entries with their continuation lines.
  std::string newFiles = board.read("NEWFILES.DAT");
  EXPECT_NE(newFiles.find(fileLines({body[0], body[1], body[2], body[3]})), std::string::npos) << newFiles;
  EXPECT_NE(newFiles.find(fileLines({body[7], body[8]})), std::string::npos) << newFiles;

  // The next run reads what this one wrote: only the date line changes.
  board.setup.now = ClockReading{std::chrono::year{1995} / 4 / 2, 7, 8, 9, 0};
  ASSERT_EQ(board.run({"/A", "/Q"}).status, 0);
  std::vector<std::string> second = linesOf(board.read("LISTS/GEN.LST"));
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i] != second[i], i == 4) << "line " << i + 1 << ": " << second[i];
  }
  EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, {"File was sorted"}));

  board.setup.now = ClockReading{std::chrono::year{1995} / 4 / 3, 7, 8, 9, 0};
  ASSERT_EQ(board.run({"/A", "/Q"}).status, 0);
  std::vector<std::string> third = linesOf(board.read("LISTS/GEN.LST"));
  ASSERT_EQ(third.size(), second.size());
  for (std::size_t i = 0; i < second.size(); ++i) {
    EXPECT_EQ(second[i] != third[i], i == 4) << "line " << i + 1 << ": " << third[i];
  }
}

TEST(DescribedEntry, WithoutTheSettingEntriesAreBare) {
  for (const char* settings : {"", "AddDescriptions = no\r\n"}) {
    SCOPED_TRACE(settings);
    DescribedBoard described(settings);
    ASSERT_EQ(described.board.run({"/A", "/Q"}).status, 0);
    std::vector<std::string> lines = linesOf(described.board.read("LISTS/GEN.LST"));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 12, lines.end()),
              (std::vector<std::string>{described.bare("GAME.ZIP"),
                                        entry("LISTED.ZIP", "1", "05-31-94", "the sysop's own words"),
                                        described.bare("NOTES.TXT"), described.bare("PLAIN.ZIP"),
                                        described.bare("TOOLS.7Z")}));
  }
}

}  // namespace
}  // namespace ordeline
