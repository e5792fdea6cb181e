/*
 * Checks that one holder at a time can lock a board's home and that the lock ends with its holder,
 * whether by scope, by move or by a kill. The kill test forks a child that takes the lock and
 * reports through a pipe.
 */
#include "host/board_lock.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <string>

#include "text/failure.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::TempDir;

TEST(BoardLock, OneHolderAtATimeAndTheLockGoesWithItsHolder) {
  TempDir home;
  TempDir other;
  {
    BoardLock first = lockBoard(testing::hostPathOf(home.path()));
    EXPECT_TRUE(first.isHeld());
    try {
      lockBoard(testing::hostPathOf(home.path()));
      ADD_FAILURE() << "a second lock was granted";
    } catch (const Failure& failure) {
      EXPECT_NE(std::string(failure.what()).find(testing::hostPathOf(home.path())), std::string::npos) << failure.what();
    }
    // Another board's home is another lock.
    EXPECT_NO_THROW(lockBoard(testing::hostPathOf(other.path())));
    // The move hands over the lock without releasing it, so a further attempt must still fail.
    BoardLock moved = std::move(first);
    EXPECT_FALSE(first.isHeld());
    EXPECT_THROW(lockBoard(testing::hostPathOf(home.path())), Failure);
  }
  EXPECT_NO_THROW(lockBoard(testing::hostPathOf(home.path())));
  EXPECT_THROW(lockBoard(testing::hostPathOf(home.path() / "missing")), Failure);
}

// A run killed while it holds the lock leaves none behind.
TEST(BoardLock, AKilledHolderLeavesNoLock) {
#ifdef _WIN32
  GTEST_SKIP() << "the holder is a forked copy of the test: no fork on Windows (CrashConsistency's next run after each TerminateProcess takes the lock there)";
#else
  TempDir home;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  // The child leaves only through _exit or the kill, so it does not run the parent's destructors
  // or the remaining tests.
  if (holder == 0) {
    ::close(ready[0]);
    try {
      BoardLock lock = lockBoard(home.path());
      char byte = 'x';
      if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    } catch (...) {
      ::_exit(2);
    }
  }
  ::close(ready[1]);
  char byte = 0;
  // Waits until the child holds the lock. If the child fails, its end of the pipe closes and the
  // read returns 0 instead of hanging.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  EXPECT_THROW(lockBoard(home.path()), Failure);
  ::kill(holder, SIGKILL);
  int status = 0;
  // Waiting for the child's end keeps the last attempt from racing it.
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_NO_THROW(lockBoard(home.path()));
#endif
}

}  // namespace
}  // namespace ordeline
