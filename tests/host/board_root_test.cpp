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

  BoardRoots& rootsNow() {
    if (!roots) {
      roots = std::make_unique<BoardRoots>(std::vector<HostPath>{temp / "home", temp / "c"});
      roots->kernelResolves = GetParam();
    }
    return *roots;
  }

  void link(const std::string& at, const std::string& target) { fs::create_symlink(target, temp / at); }

  // Writes through the place of `at` as the file layer does (O_NOFOLLOW in
  // the directory found); what it wrote to, below the temp folder.
  std::string writeThrough(const BoardPlace& place) {
    int fd = ::openat(place.directory.fd(), place.name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return "open failed";
    EXPECT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    return fs::relative(fs::path(place.directory.path()) / place.name, temp.path()).string();
  }

  TempDir temp;
  std::unique_ptr<BoardRoots> roots;
};

TEST_P(BoardRootTest, LinksAreFollowedWithinTheBoardAndRefusedOutOfIt) {
  std::string outside = (temp / "outside").string();
  link("home/INNER", "LISTS");                          // within the home
  link("home/TOC", (temp / "c/FILES").string());        // to another root
  link("home/BACK", "../home/LISTS");                   // out of the root and back in
  link("home/DRIVE", "../c");                           // to a root itself
  link("home/UP", "../outside");                        // climbs out
  link("home/OUT", outside);                            // leads out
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
  testing::TreeSnapshot before = snapshotOf(temp / "outside");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    BoardPlace place = placeInBoard(rootsNow(), (temp / c.path).string(), true);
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
}

TEST_P(BoardRootTest, ALastLinkIsItselfThePlaceUnlessFollowed) {
  link("home/LISTS/OUT.LST", (temp / "outside/VICTIM").string());
  BoardPlace place = placeInBoard(rootsNow(), (temp / "home/LISTS/OUT.LST").string(), false);
  ASSERT_FALSE(place.outside);
  EXPECT_EQ(place.name, "OUT.LST");
  ASSERT_FALSE(place.statError);
  EXPECT_EQ(place.status.type, EntryType::link);
  EXPECT_FALSE(place.throughLink);
  EXPECT_TRUE(placeInBoard(rootsNow(), (temp / "home/LISTS/OUT.LST").string(), true).outside);
}

TEST_P(BoardRootTest, WhatCannotBeReachedSaysWhy) {
  link("home/LOOP", "LOOP");
  struct Case {
    const char* path;
    HostErrorKind error;
  };
  const Case cases[] = {
      {"home/LOOP/X", HostErrorKind::tooManyLinks},
      {"home/LISTS/A.LST/X", HostErrorKind::notDirectory},  // a file where a directory should be
      {"home/NONE/X", HostErrorKind::missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    BoardPlace place = placeInBoard(rootsNow(), (temp / c.path).string(), true);
    EXPECT_FALSE(place.outside);
    EXPECT_EQ(place.error.kind, c.error);
  }
  BoardPlace missing = placeInBoard(rootsNow(), (temp / "home/LISTS/NEW.LST").string(), true);
  EXPECT_FALSE(missing.error);
  EXPECT_TRUE(missing.statError.is(HostErrorKind::missing));
}

TEST_P(BoardRootTest, ADirectorySwappedForALinkAfterResolvingTakesNothingOut) {
  BoardPlace place = placeInBoard(rootsNow(), (temp / "home/LISTS/A.LST").string(), true);
  ASSERT_TRUE(place.directory.isOpen());
  // The board's user moves the folder aside and links its name out of the board.
  fs::rename(temp / "home/LISTS", temp / "home/MOVED");
  link("home/LISTS", (temp / "outside").string());
  testing::TreeSnapshot before = snapshotOf(temp / "outside");

  int fd = ::openat(place.directory.fd(), place.name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "new\r\n", 5), 5);
  ::close(fd);
  EXPECT_EQ(snapshotOf(temp / "outside"), before);
  EXPECT_EQ(readBytes(temp / "home/MOVED/A.LST"), "new\r\n");
  // Resolved afresh, the name leads out.
  EXPECT_TRUE(placeInBoard(rootsNow(), (temp / "home/LISTS/A.LST").string(), true).outside);
}

TEST_P(BoardRootTest, AReplacementWhoseFolderIsSwappedBeforeTheRenameLandsInTheBoard) {
  DosPaths paths({{'C', temp / "c"}}, temp / "home");
  paths.board().kernelResolves = GetParam();
  writeBytes(temp / "outside/A.LST", "not the board's\r\n");
  testing::TreeSnapshot before = snapshotOf(temp / "outside");
  // Just before the rename.
  paths.setDisk(testing::actingDisk(paths.disk(), testing::DiskCall::renameIn, 1, [&] {
    fs::rename(temp / "home/LISTS", temp / "home/MOVED");
    link("home/LISTS", (temp / "outside").string());
  }, "A.LST"));
  TextFile file = openReplacement(paths, "LISTS\\A.LST");
  writeLine(file, "new");
  EXPECT_EQ(commitReplacement(file), Replacement::made);
  EXPECT_EQ(snapshotOf(temp / "outside"), before);
  EXPECT_EQ(readBytes(temp / "home/MOVED/A.LST"), "new\r\n");
}

TEST_P(BoardRootTest, TheFileLayerRefusesEveryChangeThroughALinkOutOfTheBoard) {
  link("home/LISTS/OUT.LST", (temp / "outside/VICTIM").string());
  link("home/LISTS/GONE.LST", (temp / "outside/NEW").string());
  link("home/LISTS/NEXT.LST", "B.LST");
  link("home/AWAY", (temp / "outside").string());
  DosPaths paths({{'C', temp / "c"}}, temp / "home");
  paths.board().kernelResolves = GetParam();
  testing::TreeSnapshot before = snapshotOf(temp / "outside");
  using Step = void (*)(DosPaths&, const char*);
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
  EXPECT_FALSE(fs::exists(temp / "home/LISTS/B.LST"));
  EXPECT_EQ(snapshotOf(temp / "outside"), before);
  // Reading is not held to the board.
  TextFile victim = openForReading(paths, "AWAY\\VICTIM");
  EXPECT_EQ(readLine(victim), "victim");
}

TEST_P(BoardRootTest, ADirectoryLiesInTheBoardWhereEveryLinkOnTheWayStaysInIt) {
  link("home/TOC", (temp / "c/FILES").string());
  link("home/AWAY", "../outside");
  BoardRoots& board = rootsNow();
  EXPECT_TRUE(liesInBoard(board, (temp / "home").string()));
  EXPECT_TRUE(liesInBoard(board, (temp / "home/LISTS").string()));
  EXPECT_TRUE(liesInBoard(board, (temp / "home/TOC").string()));
  EXPECT_FALSE(liesInBoard(board, (temp / "home/AWAY").string()));
  EXPECT_FALSE(liesInBoard(board, (temp / "outside").string()));
  EXPECT_FALSE(liesInBoard(board, temp.path().string()));
}

INSTANTIATE_TEST_SUITE_P(KernelAndWalk, BoardRootTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Openat2" : "Walk";
                         });

}  // namespace
}  // namespace ordeline
