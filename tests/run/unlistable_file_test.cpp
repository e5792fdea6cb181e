// Files whose DOS names cannot begin an entry line: reading would drop
// such an entry (and join its continuation lines to the entry above), so
// they are never matched nor added, only noted, and the list settles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/archive_maker.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

TEST(UnlistableFile, IsNotedNeitherMatchedNorAddedAndTheListSettles) {
  const ArchiveKind zip{"zip", "zip:compression=store", ""};
  const std::string described = makeArchive(zip, {{"FILE_ID.DIZ", "AN ARCHIVE\r\nwith a second line\r\n"}});
  const std::string neighbour = entry("ZED.ZIP", "1", "05-31-94", "the last entry");
  struct Case {
    std::vector<std::string> switches;
    std::string settings;
  } cases[] = {{{}, ""}, {{"/A"}, ""}, {{"/A"}, "AddDescriptions = yes\r\n"}};
  for (const Case& c : cases) {
    const bool add = !c.switches.empty();
    SCOPED_TRACE((add ? "/A " : "no switch ") + c.settings);
    Board board;
    generalForum(board, {"ZED.ZIP"});
    if (!c.settings.empty()) board.file("ORDELINE.CFG", c.settings);
    datedFile(board, "UPLOADS/GEN/NEW.TXT", 7, 1995, 3, 20);
    // Each cannot begin an entry: "{" and "}", 0x7F, and a name in UTF-8,
    // which DOS sees as the bytes it is made of. The archives carry a
    // description that /A would have taken.
    const std::string utf8Name = "\xC3\xA9t\xC3\xA9.zip";  // "été.zip"
    for (const std::string& name : {std::string("{A}.ZIP"), std::string("}B.TXT"), std::string("\x7FX.ZIP"), utf8Name}) {
      board.file("UPLOADS/GEN/" + name, name.back() == 'T' ? "text" : described);
    }
    board.file("LISTS/GEN.LST", fileLines({neighbour}));

    std::vector<std::string> notes = {"NEW.TXT is not in listing"};
    if (add) notes.push_back("NEW.TXT was added to listing");
    // In byte order of their names, after the comparison's other notes.
    for (const char* name : {"{A}.ZIP", "}B.TXT", "\x7FX.ZIP"}) {
      notes.push_back(std::string(name) + " cannot begin a list entry: not listed");
    }
#ifdef _WIN32
    // A Windows name is characters: "été.zip" is the board's "\x82t\x82.zip",
    // and 0x82 cannot begin an entry either.
    notes.push_back("\x82T\x82.ZIP cannot begin a list entry: not listed");
#else
    notes.push_back("\xC3\xA9T\xC3\xA9.ZIP cannot begin a list entry: not listed");
#endif
    notes.push_back("File was sorted");
    std::vector<std::string> body = {neighbour};
    if (add) body.insert(body.begin(), "NEW.TXT             7  03-20-95");

    ASSERT_EQ(board.run(c.switches).status, 0);
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, notes));
    std::string first = board.read("LISTS/GEN.LST");
    EXPECT_EQ(listBody(first), body);  // the neighbour gains no line

    board.setup.now.hour = 11;
    ASSERT_EQ(board.run(c.switches).status, 0);
    if (add) notes.erase(notes.begin(), notes.begin() + 2);  // NEW.TXT is listed now
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, notes));
    std::string second = board.read("LISTS/GEN.LST");
    EXPECT_NE(second, first);
    EXPECT_EQ(withoutDateLine(second), withoutDateLine(first));
  }
}

}  // namespace
}  // namespace ordeline
