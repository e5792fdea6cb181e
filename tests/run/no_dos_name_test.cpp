// Regular files whose host names are no DOS names: DOS cannot see them, so
// no listing shows them, and only a note of their own tells the sysop.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;
namespace fs = std::filesystem;

TEST(NoDosName, RegularFilesAreNotedWithTheUnlistableOnesInByteOrderOfTheShownNames) {
  const std::string listed = entry("ZED.ZIP", "1", "05-31-94", "the one entry");
  for (const std::vector<std::string>& switches : {std::vector<std::string>{}, std::vector<std::string>{"/A"}}) {
    SCOPED_TRACE(switches.empty() ? "no switch" : "/A");
    Board board;
    generalForum(board, {"ZED.ZIP"});
#ifdef _WIN32
    // Windows names are UTF-16 and blind to case: no second case of a name,
    // no bytes that are no UTF-8, no control byte; nor links or named pipes.
    for (const char* name : {"My Holiday Pictures.zip", ".hidden",
                             "caf\xC3\xA9 menu.txt",          // UTF-8 that code page 437 holds: 0x82
                             "\xE2\x82\xAC price list.txt",   // the euro sign, which it does not
                             "\xE2\x82\xAC.ZIP",                // short, but no code page 437 name
                             "A\xCC\x88.TXT",                  // nor has a combining mark
                             "{A}.ZIP",                       // a DOS name that cannot begin an entry
                             ".GEN.LST.ordeline"}) {          // a killed rewrite's leftover
      board.file(std::string("UPLOADS/GEN/") + name, "x");
    }
    board.folder("UPLOADS/GEN/A long folder name");
    board.file("LISTS/GEN.LST", fileLines({listed}));

    std::vector<std::string> notes;
    for (const char* shown : {".hidden has no DOS name: not listed", "? price list.txt has no DOS name: not listed",
                              "?.ZIP has no DOS name: not listed", "A?.TXT has no DOS name: not listed",
                              "My Holiday Pictures.zip has no DOS name: not listed",
                              "caf\x82 menu.txt has no DOS name: not listed",
                              "{A}.ZIP cannot begin a list entry: not listed", "File was sorted"}) {
      notes.push_back(shown);
    }
#else
    for (const char* name : {"My Holiday Pictures.zip", "my holiday pictures.zip",  // equal but for case: both
                             ".hidden",
                             "caf\xC3\xA9 menu.txt",          // UTF-8 that code page 437 holds: 0x82
                             "\xE2\x82\xAC price list.txt",   // the euro sign, which it does not
                             "\xE9t\xE9 latin1.zip",          // not UTF-8: byte for byte
                             "tab\there.txt",                 // a control byte would break the line
                             "{A}.ZIP",                       // a DOS name that cannot begin an entry
                             ".GEN.LST.ordeline"}) {          // a killed rewrite's leftover
      board.file(std::string("UPLOADS/GEN/") + name, "x");
    }
    fs::create_symlink("My Holiday Pictures.zip", board.path("UPLOADS/GEN/Link to pictures.zip"));
    fs::create_symlink("Nowhere at all.zip", board.path("UPLOADS/GEN/Dangling link.zip"));
    board.folder("UPLOADS/GEN/A long folder name");
    ASSERT_EQ(::mkfifo(board.path("UPLOADS/GEN/A named pipe").c_str(), 0600), 0);
    board.file("LISTS/GEN.LST", fileLines({listed}));

    std::vector<std::string> notes;
    for (const char* shown : {".hidden has no DOS name: not listed", "? price list.txt has no DOS name: not listed",
                              "Link to pictures.zip has no DOS name: not listed",
                              "My Holiday Pictures.zip has no DOS name: not listed",
                              "caf\x82 menu.txt has no DOS name: not listed",
                              "my holiday pictures.zip has no DOS name: not listed",
                              "tab?here.txt has no DOS name: not listed",
                              "{A}.ZIP cannot begin a list entry: not listed",
                              "\xE9t\xE9 latin1.zip has no DOS name: not listed", "File was sorted"}) {
      notes.push_back(shown);
    }
#endif
    ASSERT_EQ(board.run(switches).status, 0);
    const std::string report = board.read("ORDELINE.TXT");
    EXPECT_EQ(report, generalReport(board, notes));
    EXPECT_NE(report.find("\r\n        \xC4 My Holiday Pictures.zip has no DOS name: not listed\r\n"), std::string::npos);
    EXPECT_EQ(listBody(board.read("LISTS/GEN.LST")), std::vector<std::string>{listed});

    // Nothing is added, so the next night says the same.
    board.setup.now.hour = 11;
    ASSERT_EQ(board.run(switches).status, 0);
    EXPECT_EQ(board.read("ORDELINE.TXT"), generalReport(board, notes));
  }
}

// The list in its own area, under a long name reached through a link of a
// DOS name: neither name gets a note, before its rewrite or after. A copy
// of it, of its very size, is another file.
TEST(NoDosName, TheAreasOwnListIsNeverNoted) {
#ifdef _WIN32
  GTEST_SKIP() << "the list is reached through a symbolic link, which std::filesystem makes not on Windows";
#else
  Board board;
  board.forums({forumRecord("General", "", "UPLOADS\\GEN", "UPLOADS\\GEN\\GEN.LST")});
  const std::string list = fileLines({entry("A.ZIP", "1", "05-31-94", "Ay")});
  board.file("UPLOADS/GEN/Files of the area.txt", list);
  fs::create_symlink("Files of the area.txt", board.path("UPLOADS/GEN/GEN.LST"));
  board.file("UPLOADS/GEN/A.ZIP", "x");
  board.file("UPLOADS/GEN/A copy of the list.txt", list);
  for (int night = 0; night < 2; ++night) {
    SCOPED_TRACE(night);
    board.setup.now.hour = 10 + night;
    ASSERT_EQ(board.run({"/A"}).status, 0);
    EXPECT_EQ(board.read("ORDELINE.TXT"),
              reportHeader(board.setup, "FORUMS.DAT") +
                  fileLines({"", areaLine("UPLOADS\\GEN\\GEN.LST", "UPLOADS\\GEN\\"),
                             note("A copy of the list.txt has no DOS name: not listed"), note("File was sorted")}));
    EXPECT_TRUE(fs::is_symlink(board.path("UPLOADS/GEN/GEN.LST")));
  }
#endif
}

}  // namespace
}  // namespace ordeline
