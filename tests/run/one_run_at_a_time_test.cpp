// One run at a time per board home: a run that finds another maintaining
// the same board ends at once with exit status 255 and a message naming the
// board's directory, and touches no file; the run that holds the board
// gives exactly what it gives alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#ifndef _WIN32
#include <sys/file.h>
#include <sys/wait.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/board_lock.h"
#include "run/command_line.h"
#include "support/host_files.h"
#include "support/list_fixtures.h"
#include "support/list_model.h"
#include "support/random_board.h"
#include "support/tree_snapshot.h"

namespace ordeline {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// How a run of the built program ended.
struct Finished {
  int status = -1000;
  std::string out;
  std::string err;
};

// Every entry below a folder, relative to it: kind, permission bits,
// modification time and bytes (a link's target text).
#ifdef _WIN32
// No lstat on Windows: the snapshot of the tests' support, entry by entry.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& [name, entry] : snapshotOf(folder)) {
    if (!name.empty()) entries[name] = std::to_string(entry.mode) + " " + std::to_string(entry.modified) + " " + entry.content;
  }
  return entries;
}

// The board's home locked as a run locks it (its ORDELINE.LCK), by the test
// itself.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& home) : lock_(lockBoard(hostPathOf(home))) {}

 private:
  BoardLock lock_;
};

using Started = StartedRun;

// The built program in `folder`, without a shell; its settings from the
// board's own ORDELINE.CFG whatever the caller's environment says.
Started startProgram(const fs::path& folder, std::vector<std::string> arguments) {
  return startBuilt(ORDELINE_PROGRAM, folder, arguments);
}

bool isStarted(const Started& started) { return started.process != nullptr; }

Finished finish(Started started) {
  RunResult result = finishRun(started);
  return {result.status, result.out, result.err};
}

// Holds a started run where it is (its first thread): false, and the run
// let go, when it has ended already.
bool holdStill(Started& started) {
  if (suspendRun(started)) return true;
  finishRun(started);
  return false;
}

void goOn(Started& started) { resumeRun(started); }
#else
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    struct stat status;
    if (::lstat(item.path().c_str(), &status) != 0) continue;
    std::string facts = std::to_string(status.st_mode) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
                        std::to_string(status.st_mtim.tv_nsec) + " ";
    if (S_ISREG(status.st_mode)) facts += readBytes(item.path());
    if (S_ISLNK(status.st_mode)) facts += testing::hostPathOf(fs::read_symlink(item.path()));
    entries[testing::hostPathOf(item.path()).substr(testing::hostPathOf(folder).size())] = facts;
  }
  return entries;
}

// The board's home locked as a run locks it, by the test itself.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& home) : fd_(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
  }
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

struct Started {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
};

// The built program in `folder`, without a shell; its settings from the
// board's own ORDELINE.CFG whatever the caller's environment says.
Started startProgram(const fs::path& folder, std::vector<std::string> arguments) {
  std::vector<char*> argv = {const_cast<char*>(ORDELINE_PROGRAM)};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  Started started;
  started.pid = ::fork();
  if (started.pid == 0) {
    if (::chdir(folder.c_str()) != 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0) ::_exit(126);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    ::unsetenv("ORDELINE_CFG");
    ::execv(ORDELINE_PROGRAM, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  started.out = out[0];
  started.err = err[0];
  return started;
}

Finished finish(Started started) {
  Finished finished;
  // The output is small: reading stdout to its end, then stderr, cannot
  // block the program.
  finished.out = readAll(started.out);
  finished.err = readAll(started.err);
  ::close(started.out);
  ::close(started.err);
  int status = 0;
  while (::waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) finished.status = WEXITSTATUS(status);
  return finished;
}

bool isStarted(const Started& started) { return started.pid > 0; }

// Stops a started run where it is: false, and the run let go, when it has
// ended already.
bool holdStill(Started& started) {
  ::kill(started.pid, SIGSTOP);
  int state = 0;
  EXPECT_EQ(::waitpid(started.pid, &state, WUNTRACED), started.pid);
  if (WIFSTOPPED(state)) return true;
  ::close(started.out);
  ::close(started.err);
  return false;
}

void goOn(Started& started) { ::kill(started.pid, SIGCONT); }
#endif

void expectRefusal(const Finished& second, const fs::path& home) {
  EXPECT_EQ(second.status, 255);
  EXPECT_EQ(second.out, "");  // no banner
  EXPECT_NE(second.err.find(testing::hostPathOf(home)), std::string::npos) << second.err;
  EXPECT_EQ(second.err.find('\n'), second.err.size() - 1) << second.err;
}

void smallBoard(Board& board) {
  generalForum(board, {"A.ZIP", "NEW.ZIP"});
  board.file("LISTS/GEN.LST", fileLines({offlineEntry("A.ZIP", "05-31-94", "a")}));
  board.file("_1.2", "left by a DOS program");
  board.file("ORDELINE.TXT", "the report of the run before");
}

TEST(OneRunAtATime, ASecondRunEndsAtOnceAndTouchesNothing) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    Board board;
    smallBoard(board);
    // Held first: on Windows the lock is a file of the home.
    HeldLock held(board.dir.path());
    const auto before = snapshot(board.dir.path());

    // In-process, and the built program as cron starts it.
    RunResult inProcess = board.run(quiet ? std::vector<std::string>{"/Q"} : std::vector<std::string>{});
    expectRefusal({inProcess.status, inProcess.out, inProcess.err}, board.dir.path());
    SteadyClock::time_point start = SteadyClock::now();
    Finished built = finish(startProgram(board.dir.path(), quiet ? std::vector<std::string>{"FORUMS.DAT", "/Q"}
                                                                   : std::vector<std::string>{"FORUMS.DAT"}));
    EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(10));  // it does not wait for the lock
    expectRefusal(built, board.dir.path());
    EXPECT_EQ(snapshot(board.dir.path()), before);
  }
}

// What comes before the lock still comes while another run holds it.
TEST(OneRunAtATime, HelpSettingsErrorsAndAMissingForumFileComeBeforeTheLock) {
  Board board;
  smallBoard(board);
  HeldLock held(board.dir.path());
  const auto before = snapshot(board.dir.path());

  RunResult help = runProgram(board.setup, {"/?"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, consoleLines(helpText()));
  RunResult missing = runProgram(board.setup, {"NOFILE.DAT"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "NOFILE.DAT does not exist\n");
  RunResult unmapped = runProgram(board.setup, {"Q:\\FORUMS.DAT"});
  EXPECT_EQ(unmapped.status, 255);
  EXPECT_NE(unmapped.err.find("drive Q: is not mapped"), std::string::npos) << unmapped.err;
  EXPECT_EQ(unmapped.err.find("another run"), std::string::npos) << unmapped.err;
  EXPECT_EQ(snapshot(board.dir.path()), before);

  board.file("ORDELINE.CFG", "NoSuchKey = 1\r\n");
  const auto broken = snapshot(board.dir.path());
  RunResult settings = board.run({"/Q"});
  EXPECT_EQ(settings.status, 255);
  EXPECT_NE(settings.err.find("ORDELINE.CFG"), std::string::npos) << settings.err;
  EXPECT_EQ(settings.err.find("another run"), std::string::npos) << settings.err;
  EXPECT_EQ(snapshot(board.dir.path()), broken);
}

// What a run leaves in a board: every file by name and size, and the
// lines of the reports and lists, without the lines that carry the moment
// of the run (in the headers of the reports and of each rewritten list).
std::map<std::string, std::string> resultsOf(const Board& board, const BoardPlan& plan) {
  std::map<std::string, std::string> results;
  const std::size_t root = testing::genericPathOf(board.dir.path()).size() + 1;
  for (const auto& item : fs::recursive_directory_iterator(board.dir.path())) {
    if (!item.is_regular_file()) continue;
    std::string name = testing::genericPathOf(item.path()).substr(root);
    std::string kept = std::to_string(item.file_size()) + " bytes\n";
    if (plan.lists.count(name) > 0 || plan.texts.count(name) > 0 || name == "ORDELINE.TXT" || name == "NEWFILES.DAT") {
      for (const std::string& line : modelLines(readBytes(item.path()))) {
        bool dated = line.find("Last updated on ") != std::string::npos ||
                     line.find("ORDELINE was last run at ") != std::string::npos;
        kept += (dated ? std::string("(dated)") : line) + "\n";
      }
    }
    results[name] = kept;
  }
  return results;
}

// Two runs of the built program, for real: the first is stopped once it
// holds the board (as a slow run is still going when cron starts the next),
// the second is started then, and the first goes on afterwards.
TEST(OneRunAtATime, ASecondRunWhileTheFirstHoldsTheBoardEndsAndTheFirstGivesWhatItGivesAlone) {
  testing::BoardShape shape;
  shape.minForums = shape.maxForums = 30;
  shape.minEntries = 300;
  shape.maxEntries = 450;
  shape.areaLists = false;
  BoardPlan plan = testing::planBoard(20251, shape);

  Board alone;
  testing::writeBoard(alone, plan);
  const RunExpectation aloneExpected = testing::expectRun(plan, testing::readLists(alone, plan), {});
  Finished aloneRun = finish(startProgram(alone.dir.path(), {"FORUMS.DAT", "/Q"}));
  ASSERT_EQ(aloneRun.status, aloneExpected.status()) << aloneRun.err;
  ASSERT_EQ(aloneRun.err, aloneExpected.errors);

  // The first run may end before it can be stopped: then again, on a fresh board.
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 20) << "the first run always ended before it could be stopped";
    Board board;
    testing::writeBoard(board, plan);
    const RunExpectation expected = testing::expectRun(plan, testing::readLists(board, plan), {});
    Started first = startProgram(board.dir.path(), {"FORUMS.DAT", "/Q"});
    ASSERT_TRUE(isStarted(first));
    // The status report is begun only once the run holds the board.
    SteadyClock::time_point start = SteadyClock::now();
    while (!board.exists("ORDELINE.TXT") && SteadyClock::now() - start < std::chrono::seconds(30)) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (!holdStill(first)) continue;
    Finished second = finish(startProgram(board.dir.path(), {"FORUMS.DAT", "/Q"}));
    goOn(first);
    Finished firstRun = finish(first);

    SCOPED_TRACE("attempt " + std::to_string(attempt));
    expectRefusal(second, board.dir.path());
    ASSERT_EQ(firstRun.status, aloneRun.status) << firstRun.err;
    EXPECT_EQ(firstRun.out, aloneRun.out);
    EXPECT_EQ(firstRun.err, aloneRun.err);
    EXPECT_EQ(testing::listFaults(plan, expected, testing::readLists(board, plan)), "");
    EXPECT_EQ(resultsOf(board, plan), resultsOf(alone, plan));
    break;
  }
}

}  // namespace
}  // namespace ordeline
