// Windows' board lock: LockFileEx on ORDELINE.LCK in the board home, which
// stays there (but for a dry run's), and which every later run opens and tries.

#ifdef _WIN32

#include "host/board_lock.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/host_files.h"
#include "support/temp_dir.h"
#include "text/failure.h"

namespace ordeline {
namespace {

using testing::TempDir;

using testing::hostPathOf;

std::string failureOf(const HostPath& home) {
  try {
    BoardLock lock = lockBoard(home);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "granted";
}

TEST(BoardLockWin32, TheLockFileStaysAndASecondHolderIsRefused) {
  TempDir temp;
  const HostPath home = hostPathOf(temp.path());
  const std::filesystem::path lockFile = temp / "ORDELINE.LCK";
  {
    BoardLock first = lockBoard(home);
    EXPECT_TRUE(first.isHeld());
    EXPECT_TRUE(std::filesystem::is_regular_file(lockFile));
    EXPECT_EQ(failureOf(home), "another run is maintaining the board in " + home + "; this run ends and touches nothing");
    // The lock keeps no one from looking at the file or reading it.
    EXPECT_EQ(testing::readBytes(lockFile), "");
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(lockFile));
  EXPECT_EQ(failureOf(home), "granted");
  // A lock file made read-only serves as well: the lock only reads it.
  ASSERT_TRUE(::SetFileAttributesW(lockFile.c_str(), FILE_ATTRIBUTE_READONLY));
  {
    BoardLock again = lockBoard(home);
    EXPECT_TRUE(again.isHeld());
    EXPECT_NE(failureOf(home), "granted");
  }
  ::SetFileAttributesW(lockFile.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::string missing = failureOf(hostPathOf(temp / "missing"));
  EXPECT_EQ(missing.rfind("cannot lock the board in " + hostPathOf(temp / "missing") + ": ", 0), 0u) << missing;
}

// A dry run must leave the board as it found it: it makes no lock file,
// and locks the one that is there.
TEST(BoardLockWin32, ALockThatLeavesNoneBehindMakesNoFileAndLocksTheOneThere) {
  TempDir temp;
  const HostPath home = hostPathOf(temp.path());
  const std::filesystem::path lockFile = temp / "ORDELINE.LCK";
  {
    BoardLock dry = lockBoard(home, LockFile::leftBehindNone);
    EXPECT_FALSE(dry.isHeld());
    EXPECT_FALSE(std::filesystem::exists(lockFile));
  }
  { BoardLock real = lockBoard(home); }
  ASSERT_TRUE(std::filesystem::is_regular_file(lockFile));
  {
    BoardLock dry = lockBoard(home, LockFile::leftBehindNone);
    EXPECT_TRUE(dry.isHeld());
    EXPECT_EQ(failureOf(home), "another run is maintaining the board in " + home + "; this run ends and touches nothing");
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(lockFile));
  {
    BoardLock real = lockBoard(home);
    std::string refused;
    try {
      lockBoard(home, LockFile::leftBehindNone);
    } catch (const Failure& failure) {
      refused = failure.what();
    }
    EXPECT_EQ(refused, "another run is maintaining the board in " + home + "; this run ends and touches nothing");
  }
}

}  // namespace
}  // namespace ordeline

#endif
