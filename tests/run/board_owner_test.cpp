// Whole runs as root on a board whose folders belong to its own user: what
// the run creates belongs to that user, the report files keep their owners,
// and a list with a second name is rewritten with a warning.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// POSIX owners and modes: Windows files have neither.
#ifndef _WIN32
// The board's user: nobody, which every system has.
constexpr uid_t boardUser = 65534;
// chown takes the bare numbers, so no group of this name has to exist.
constexpr gid_t boardGroup = 65534;

// Owner, group and permission bits are compared as one value, so a single expectation catches a
// change in any of them.
struct Owner {
  uid_t user;
  gid_t group;
  mode_t mode;
  bool operator==(const Owner&) const = default;
};

// GoogleTest finds this through the namespace of Owner and uses it in failure messages, with the
// mode in octal: 640 rather than 416.
void PrintTo(const Owner& owner, std::ostream* out) {
  *out << owner.user << ":" << owner.group << " mode " << std::oct << owner.mode;
}

Owner ownerOf(const fs::path& path) {
  struct stat status;
  // A file that cannot be read gives 0:0 with mode 0. The tests expect user 65534, so a missing
  // file fails the comparison.
  if (::stat(path.c_str(), &status) != 0) return Owner{0, 0, 0};
  // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
  return Owner{status.st_uid, status.st_gid, static_cast<mode_t>(status.st_mode & 07777)};
}

// Needs root, which SetUp checks. A failed assert leaves this function only; the calling test goes
// on.
void giveToBoard(const fs::path& path, mode_t mode) {
  ASSERT_EQ(::chown(path.c_str(), boardUser, boardGroup), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

mode_t runUmask() {
  // The mask can be read only by setting it, so it is put back at once. With 022, new files are
  // expected as 0666 & ~022 = 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

#endif

// One forum whose uploads list LISTS\GEN.LST is not there yet; the
// reports go to REPORTS.
void uploadsBoard(Board& board) {
  board.file("ORDELINE.CFG", "ReportDir = REPORTS\\\r\n");
  board.forums({forumRecord("General", "", "UPLOADS\\GEN", "LISTS\\GEN.LST")});
  board.file("UPLOADS/GEN/A.ZIP", "a");
  // Both folders exist before the run, so that a test can first give them to the board's user.
  board.folder("LISTS");
  board.folder("REPORTS");
}

class BoardOwner : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    // Skipping in SetUp also keeps the test body from running, so the board may stay unfilled.
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives files to another user";
#endif
    uploadsBoard(board);
  }

  Board board;
};

TEST_F(BoardOwner, AListTheRunCreatesBelongsToItsFoldersOwner) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX owners and modes (chown, chmod, umask): Windows files have neither";
#else
  // Just the folder changes hands; the list inside must take its owner although root creates it.
  giveToBoard(board.path("LISTS"), 0775);
  RunResult result = board.run({"/Q"});
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_TRUE(board.exists("LISTS/GEN.LST"));
  EXPECT_EQ(ownerOf(board.path("LISTS/GEN.LST")), (Owner{boardUser, boardGroup, 0666 & ~runUmask()}));
#endif
}

TEST_F(BoardOwner, ReportFilesKeepTheirOwnersAndModes) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX owners and modes (chown, chmod, umask): Windows files have neither";
#else
  board.file("REPORTS/ORDELINE.TXT", "an old report\r\n");
  board.file("REPORTS/NEWFILES.DAT", "an old new-files list\r\n");
  // Two different modes, so one fixed mode for all report files could not satisfy both checks.
  giveToBoard(board.path("REPORTS/ORDELINE.TXT"), 0640);
  giveToBoard(board.path("REPORTS/NEWFILES.DAT"), 0664);
  RunResult result = board.run({"/Q"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Shows that the files were really rewritten; untouched files would keep their owners too and
  // prove nothing.
  EXPECT_NE(board.read("REPORTS/ORDELINE.TXT"), "an old report\r\n");
  EXPECT_NE(board.read("REPORTS/NEWFILES.DAT"), "an old new-files list\r\n");
  EXPECT_EQ(ownerOf(board.path("REPORTS/ORDELINE.TXT")), (Owner{boardUser, boardGroup, 0640}));
  EXPECT_EQ(ownerOf(board.path("REPORTS/NEWFILES.DAT")), (Owner{boardUser, boardGroup, 0664}));
#endif
}

TEST_F(BoardOwner, NewReportFilesTakeTheirFoldersOwner) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX owners and modes (chown, chmod, umask): Windows files have neither";
#else
  giveToBoard(board.path("REPORTS"), 0775);
  RunResult result = board.run({"/Q"});
  ASSERT_EQ(result.status, 0) << result.err;
  for (const char* file : {"REPORTS/ORDELINE.TXT", "REPORTS/NEWFILES.DAT"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ownerOf(board.path(file)), (Owner{boardUser, boardGroup, 0666 & ~runUmask()}));
  }
#endif
}

// Outside the fixture because it changes no owners, so it runs without root as well.
TEST(BoardLinks, AListWithASecondNameIsRewrittenWithAWarning) {
  Board board;
  uploadsBoard(board);
  const std::string old = fileLines({entry("A.ZIP", "1", "03-01-95", "an upload")});
  board.file("LISTS/GEN.LST", old);
  fs::create_hard_link(board.path("LISTS/GEN.LST"), board.path("LISTS/OTHER.LST"));
  RunResult result = board.run({"/Q"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "ordeline: LISTS\\GEN.LST: has 2 links: the other names keep the old list\n");
  // The new list takes over this name, with a header above the unchanged entry, while the other
  // name still leads to the old bytes. The warning leaves the exit status at 0.
  EXPECT_EQ(board.read("LISTS/GEN.LST"), listHeader(board.setup, "", "General", true, 1, 0, 1) + old);
  EXPECT_EQ(board.read("LISTS/OTHER.LST"), old);
}

}  // namespace
}  // namespace ordeline
