/*
 * Checks how host paths are resolved against the roots of a board, and that the file layer changes
 * nothing outside them. placeInBoard turns a path into an open directory and a last name, or marks
 * it as outside; writes then go through that directory, so a later change of the path cannot
 * redirect them. The later tests go through DosPaths and the text file calls, which must keep to
 * the same rule. Each test runs twice, with kernelResolves on and off, and both runs must give the
 * same results. Cases that need symbolic links are skipped on Windows.
 */
#include "host/board_root.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "dos/dos_path.h"
#include "dos/file_rules.h"
#include "dos/replacement.h"
#include "dos/text_file.h"
#include "support/failing_disk.h"
#include "support/host_files.h"
#include "support/temp_dir.h"
#include "support/tree_snapshot.h"

namespace ordeline {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::snapshotOf;
using testing::TempDir;
using testing::writeBytes;

// A board of two roots beside a folder that is no part of it:
//   home/       the home          LISTS/A.LST
//   c/          drive C           FILES/
//   outside/    not the board's   VICTIM
// Each test runs with the kernel's resolution and with the walk.
class BoardRootTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    for (const char* dir : {"home/LISTS", "c/FILES", "outside"}) fs::create_directories(temp / dir);
    writeBytes(temp / "home/LISTS/A.LST", "list\r\n");
    writeBytes(temp / "outside/VICTIM", "victim\n");
  }

  // Built on the first call, when SetUp has made both root directories, and kept for the rest of
  // the test. Tests that use DosPaths do not call this and set kernelResolves on their own board.
  BoardRoots& rootsNow() {
    if (!roots) {
      roots = std::make_unique<BoardRoots>(std::vector<HostPath>{testing::hostPathOf(temp / "home"), testing::hostPathOf(temp / "c")});
      roots->kernelResolves = GetParam();
    }
    return *roots;
  }

  // The target is stored as given and need not exist. A relative one counts from the folder that
  // holds the link: "../home/LISTS" at home/BACK climbs to the temp folder first.
  void link(const std::string& at, const std::string& target) { fs::create_symlink(target, temp / at); }

#ifndef _WIN32
  // Writes through the place of `at` as the file layer does (O_NOFOLLOW in
  // the directory found); what it wrote to, below the temp folder.
  std::string writeThrough(const BoardPlace& place) {
    // The name is opened relative to the directory already found, so the path is not walked a
    // second time. O_CREAT makes files that are not there yet, and O_NOFOLLOW fails if the last
    // name is still a link. Without O_TRUNC an existing file loses only its first byte to the "x".
    int fd = ::openat(place.directory.fd(), place.name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return "open failed";
    EXPECT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    return testing::hostPathOf(fs::relative(fs::path(place.directory.path()) / place.name, temp.path()));
  }
#endif

  TempDir temp;
  std::unique_ptr<BoardRoots> roots;
};

// Places inside the board are proved by a real write and a check of where it landed. Places
// outside must come back marked, with no directory open to write through.
TEST_P(BoardRootTest, LinksAreFollowedWithinTheBoardAndRefusedOutOfIt) {
#ifdef _WIN32
  GTEST_SKIP() << "every case goes through symbolic links, which std::filesystem makes not on Windows";
#else
  std::string outside = testing::hostPathOf(temp / "outside");
  link("home/INNER", "LISTS");                          // within the home
  link("home/TOC", testing::hostPathOf(temp / "c/FILES"));        // to another root
  link("home/BACK", "../home/LISTS");                   // out of the root and back in
  link("home/DRIVE", "../c");                           // to a root itself
  link("home/UP", "../outside");                        // climbs out
  link("home/OUT", outside);                            // leads out
  // The ".." steps count from where the walk stands: LISTS, back to home, up to the temp folder,
  // then into outside. The next link takes the same turn but stays in home.
  link("home/DOTS", "LISTS/../../outside");             // ".." after a name
  link("home/DOTSIN", "LISTS/../LISTS");
  link("home/PROC", "/proc/self/cwd");                  // the host's, not the board's
  link("home/LISTS/NEXT.LST", "B.LST");                 // to a missing file
  link("home/LISTS/OUT.LST", outside + "/VICTIM");      // a file outside
  link("home/LISTS/UP.LST", "../../outside/NEW");       // a missing file outside
  link("home/LOOP", "LOOP");

  struct Case {
    const char* path;        // below the temp folder
    const char* writesTo;    // below it; "" when outside the board
    bool throughLink = false;
  };
  // Only NEXT.LST expects throughLink, as its last name is a link, and the place is then the
  // missing B.LST it points to. Links among the folders on the way, such as INNER, leave the flag
  // false.
  const Case cases[] = {
      {"home/LISTS/A.LST", "home/LISTS/A.LST"},
      {"home/INNER/A.LST", "home/LISTS/A.LST"},
      {"home/TOC/N.LST", "c/FILES/N.LST"},
      {"home/BACK/A.LST", "home/LISTS/A.LST"},
      {"home/DRIVE/FILES/N.LST", "c/FILES/N.LST"},
      {"home/DOTSIN/A.LST", "home/LISTS/A.LST"},
      {"home/LISTS/NEXT.LST", "home/LISTS/B.LST", true},
      {"home/UP/VICTIM", ""},
      {"home/OUT/VICTIM", ""},
      {"home/OUT/NEW", ""},
      {"home/DOTS/VICTIM", ""},
      {"home/PROC/X", ""},
      {"home/LISTS/OUT.LST", ""},
      {"home/LISTS/UP.LST", ""},
      {"outside/VICTIM", ""},
  };
  // Taken before the first path is resolved, so a file made or changed outside by resolving alone
  // would show as well, such as the missing NEW.
  testing::TreeSnapshot before = snapshotOf(temp / "outside");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    BoardPlace place = placeInBoard(rootsNow(), testing::hostPathOf(temp / c.path), true);
    if (*c.writesTo == '\0') {
      EXPECT_TRUE(place.outside);
      EXPECT_FALSE(place.directory.isOpen());
      continue;
    }
    ASSERT_FALSE(place.outside);
    ASSERT_FALSE(place.error);
    EXPECT_EQ(place.throughLink, c.throughLink);
    EXPECT_EQ(writeThrough(place), c.writesTo);
  }
  EXPECT_EQ(snapshotOf(temp / "outside"), before);
  EXPECT_EQ(readBytes(temp / "home/LISTS/B.LST"), "x");
#endif
}

// With false as the last argument the final name is not followed: the place is the link in LISTS,
// with the link's own status, though its target is outside. With true the same path is outside the
// board.
TEST_P(BoardRootTest, ALastLinkIsItselfThePlaceUnlessFollowed) {
#ifdef _WIN32
  GTEST_SKIP() << "every case goes through symbolic links, which std::filesystem makes not on Windows";
#else
  link("home/LISTS/OUT.LST", testing::hostPathOf(temp / "outside/VICTIM"));
  BoardPlace place = placeInBoard(rootsNow(), testing::hostPathOf(temp / "home/LISTS/OUT.LST"), false);
  ASSERT_FALSE(place.outside);
  EXPECT_EQ(place.name, "OUT.LST");
  ASSERT_FALSE(place.statError);
  EXPECT_EQ(place.status.type, EntryType::link);
  EXPECT_FALSE(place.throughLink);
  EXPECT_TRUE(placeInBoard(rootsNow(), testing::hostPathOf(temp / "home/LISTS/OUT.LST"), true).outside);
#endif
}

// A path that fails on the way is an error and not "outside", so a caller can tell a broken path
// from one that leads out of the board.
TEST_P(BoardRootTest, WhatCannotBeReachedSaysWhy) {
  // The loop of links is POSIX's alone: std::filesystem makes no links on Windows.
#ifndef _WIN32
  link("home/LOOP", "LOOP");
#endif
  struct Case {
    const char* path;
    HostErrorKind error;
  };
  const Case cases[] = {
#ifndef _WIN32
      {"home/LOOP/X", HostErrorKind::tooManyLinks},
#endif
      {"home/LISTS/A.LST/X", HostErrorKind::notDirectory},  // a file where a directory should be
      {"home/NONE/X", HostErrorKind::missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    BoardPlace place = placeInBoard(rootsNow(), testing::hostPathOf(temp / c.path), true);
    EXPECT_FALSE(place.outside);
    EXPECT_EQ(place.error.kind, c.error);
  }
  // A missing last name is no error of the path: the directory was found and only statError says
  // that nothing is there. That leaves a place where a new file can be made.
  BoardPlace missing = placeInBoard(rootsNow(), testing::hostPathOf(temp / "home/LISTS/NEW.LST"), true);
  EXPECT_FALSE(missing.error);
  EXPECT_TRUE(missing.statError.is(HostErrorKind::missing));
}

TEST_P(BoardRootTest, ADirectorySwappedForALinkAfterResolvingTakesNothingOut) {
#ifdef _WIN32
  GTEST_SKIP() << "every case goes through symbolic links, which std::filesystem makes not on Windows";
#else
  // Resolved before the swap below. The open directory stays the same folder whatever its name
  // becomes, and the test rests on that.
  BoardPlace place = placeInBoard(rootsNow(), testing::hostPathOf(temp / "home/LISTS/A.LST"), true);
  ASSERT_TRUE(place.directory.isOpen());
  // The board's user moves the folder aside and links its name out of the board.
  fs::rename(temp / "home/LISTS", temp / "home/MOVED");
  link("home/LISTS", testing::hostPathOf(temp / "outside"));
  testing::TreeSnapshot before = snapshotOf(temp / "outside");

  // There is no O_CREAT, so the open succeeds only if the directory still leads to the old A.LST,
  // now under MOVED. O_TRUNC clears its six bytes, so that the five new ones are the whole
  // content.
  int fd = ::openat(place.directory.fd(), place.name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "new\r\n", 5), 5);
  ::close(fd);
  EXPECT_EQ(snapshotOf(temp / "outside"), before);
  EXPECT_EQ(readBytes(temp / "home/MOVED/A.LST"), "new\r\n");
  // Resolved afresh, the name leads out.
  EXPECT_TRUE(placeInBoard(rootsNow(), testing::hostPathOf(temp / "home/LISTS/A.LST"), true).outside);
#endif
}

TEST_P(BoardRootTest, AReplacementWhoseFolderIsSwappedBeforeTheRenameLandsInTheBoard) {
#ifdef _WIN32
  GTEST_SKIP() << "every case goes through symbolic links, which std::filesystem makes not on Windows";
#else
  DosPaths paths({{'C', testing::hostPathOf(temp / "c")}}, testing::hostPathOf(temp / "home"));
  paths.board().kernelResolves = GetParam();
  // A file of the same name waits outside: a rename that followed the new link would replace it,
  // and the snapshot would differ.
  writeBytes(temp / "outside/A.LST", "not the board's\r\n");
  testing::TreeSnapshot before = snapshotOf(temp / "outside");
  // Just before the rename.
  paths.setDisk(testing::actingDisk(paths.disk(), testing::DiskCall::renameIn, 1, [&] {
    fs::rename(temp / "home/LISTS", temp / "home/MOVED");
    link("home/LISTS", testing::hostPathOf(temp / "outside"));
  }, "A.LST"));
  // The replacement is opened while LISTS is still the real folder; the swap runs inside
  // commitReplacement. The new content must therefore end up in the folder that was opened, now
  // called MOVED.
  TextFile file = openReplacement(paths, "LISTS\\A.LST");
  writeLine(file, "new");
  EXPECT_EQ(commitReplacement(file), Replacement::made);
  EXPECT_EQ(snapshotOf(temp / "outside"), before);
  EXPECT_EQ(readBytes(temp / "home/MOVED/A.LST"), "new\r\n");
#endif
}

TEST_P(BoardRootTest, TheFileLayerRefusesEveryChangeThroughALinkOutOfTheBoard) {
#ifdef _WIN32
  GTEST_SKIP() << "every case goes through symbolic links, which std::filesystem makes not on Windows";
#else
  link("home/LISTS/OUT.LST", testing::hostPathOf(temp / "outside/VICTIM"));
  link("home/LISTS/GONE.LST", testing::hostPathOf(temp / "outside/NEW"));
  link("home/LISTS/NEXT.LST", "B.LST");
  link("home/AWAY", testing::hostPathOf(temp / "outside"));
  DosPaths paths({{'C', testing::hostPathOf(temp / "c")}}, testing::hostPathOf(temp / "home"));
  paths.board().kernelResolves = GetParam();
  testing::TreeSnapshot before = snapshotOf(temp / "outside");
  using Step = void (*)(DosPaths&, const char*);
  // The lambdas capture nothing and so convert to plain function pointers, which lets the loop
  // below recognise the deletion by comparing with steps[3]. The order matters for that and for
  // the list of the first three further down.
  const Step steps[] = {
      [](DosPaths& p, const char* dos) { TextFile f = openForWriting(p, dos); },
      [](DosPaths& p, const char* dos) { TextFile f = openForAppending(p, dos); },
      [](DosPaths& p, const char* dos) { TextFile f = openReplacement(p, dos); },
      [](DosPaths& p, const char* dos) { deleteFile(p, dos); },
  };
  struct Case {
    const char* dosPath;
    bool exists;  // only an existing file can be deleted
  };
  // Covers a link as the last name and a link as a folder on the way, each with a target that
  // exists and one that does not.
  for (Case c : {Case{"LISTS\\OUT.LST", true}, Case{"LISTS\\GONE.LST", false}, Case{"AWAY\\VICTIM", true},
                 Case{"AWAY\\NEW", false}}) {
    for (Step step : steps) {
      if (step == steps[3] && !c.exists) continue;
      SCOPED_TRACE(c.dosPath);
      EXPECT_THROW(step(paths, c.dosPath), LeadsOutside);
    }
  }
  // A link to nothing inside the board is not created through either.
  for (Step step : {steps[0], steps[1], steps[2]}) {
    try {
      step(paths, "LISTS\\NEXT.LST");
      ADD_FAILURE() << "created through a link to nothing";
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), "cannot open LISTS\\NEXT.LST: it is a link to a file that is not there");
    }
  }
  // Checked after all the attempts, as a refused open could still have left an empty file behind.
  EXPECT_FALSE(fs::exists(temp / "home/LISTS/B.LST"));
  EXPECT_EQ(snapshotOf(temp / "outside"), before);
  // Reading is not held to the board.
  TextFile victim = openForReading(paths, "AWAY\\VICTIM");
  EXPECT_EQ(readLine(victim), "victim");
#endif
}

TEST_P(BoardRootTest, ADirectoryLiesInTheBoardWhereEveryLinkOnTheWayStaysInIt) {
#ifdef _WIN32
  GTEST_SKIP() << "every case goes through symbolic links, which std::filesystem makes not on Windows";
#else
  link("home/TOC", testing::hostPathOf(temp / "c/FILES"));
  link("home/AWAY", "../outside");
  BoardRoots& board = rootsNow();
  // A root counts as part of its own board, and a link from one root into another stays inside.
  // The temp folder is the parent of both roots and does not count.
  EXPECT_TRUE(liesInBoard(board, testing::hostPathOf(temp / "home")));
  EXPECT_TRUE(liesInBoard(board, testing::hostPathOf(temp / "home/LISTS")));
  EXPECT_TRUE(liesInBoard(board, testing::hostPathOf(temp / "home/TOC")));
  EXPECT_FALSE(liesInBoard(board, testing::hostPathOf(temp / "home/AWAY")));
  EXPECT_FALSE(liesInBoard(board, testing::hostPathOf(temp / "outside")));
  EXPECT_FALSE(liesInBoard(board, testing::hostPathOf(temp.path())));
#endif
}

// The second argument names the two runs, so a failure shows which way of resolving it came from.
// GoogleTest needs these names to be distinct and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(KernelAndWalk, BoardRootTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Openat2" : "Walk";
                         });

}  // namespace
}  // namespace ordeline
