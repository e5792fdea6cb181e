// The built program killed at random moments of a run over a large board:
// every list file is then either as it was or a complete new list, what a
// killed rewrite leaves behind is invisible to DOS programs, and the next
// run finishes and clears it away.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/board.h"
#include "support/host_files.h"
#include "support/list_model.h"
#include "support/random_board.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace ordeline {
namespace {

using testing::Board;
using testing::BoardPlan;
using testing::ListState;
using testing::RunExpectation;
using Clock = std::chrono::steady_clock;

// Starts the program in the board's folder, quiet, without a shell. The
// settings come from the board's ORDELINE.CFG, whatever the caller's
// environment says.
#ifdef _WIN32
using Started = testing::StartedRun;

Started startProgram(const std::filesystem::path& folder) {
  return testing::startBuilt(ORDELINE_PROGRAM, folder, {"FORUMS.DAT", "/Q"}, false);
}

bool isStarted(const Started& started) { return started.process != nullptr; }

// The exit status, or killedStatus for a run ended by TerminateProcess.
int waitFor(Started& started) { return testing::finishRun(started).status; }

void killNow(Started& started) { testing::terminateRun(started); }

constexpr int killedStatus = testing::killedStatus;
#else
using Started = pid_t;

pid_t startProgram(const std::filesystem::path& folder) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "ORDELINE_CFG=", 13) != 0) environment.emplace_back(*variable);
  }
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = ORDELINE_PROGRAM;
  std::string forums = "FORUMS.DAT";
  std::string quiet = "/Q";
  std::vector<char*> argv = {program.data(), forums.data(), quiet.data(), nullptr};
  std::string where = testing::hostPathOf(folder);

  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    if (::chdir(where.c_str()) != 0 || null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) ::_exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

// The exit status, or minus the signal that ended the program.
int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1000;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

bool isStarted(pid_t pid) { return pid > 0; }

void killNow(pid_t pid) { ::kill(pid, SIGKILL); }

constexpr int killedStatus = -SIGKILL;
#endif

int runToEnd(const Board& board) {
  Started started = startProgram(board.dir.path());
  return isStarted(started) ? waitFor(started) : -1000;
}

// Files in the board that the plan does not name, relative to the board.
std::vector<std::string> strayFiles(const Board& board, const BoardPlan& plan) {
  std::set<std::string> known = {"FORUMS.DAT", "ORDELINE.TXT", "NEWFILES.DAT"};
#ifdef _WIN32
  // The board's lock on Windows, a file that stays in the home.
  known.insert("ORDELINE.LCK");
#endif
  for (const auto& [path, bytes] : plan.texts) known.insert(path);
  for (const std::string& list : plan.lists) known.insert(list);
  for (const testing::DatedFile& file : plan.dated) known.insert(file.path);
  std::vector<std::string> strays;
  const std::size_t root = testing::genericPathOf(board.dir.path()).size() + 1;
  for (const auto& item : std::filesystem::recursive_directory_iterator(board.dir.path())) {
    if (item.is_directory()) continue;
    std::string relative = testing::genericPathOf(item.path()).substr(root);
    if (known.count(relative) == 0) strays.push_back(relative);
  }
  return strays;
}

void putLists(Board& board, const ListState& lists) {
  for (const auto& [path, bytes] : lists) {
    if (bytes) {
      board.file(path, *bytes);
    } else {
      std::filesystem::remove(board.path(path));
    }
  }
}

TEST(CrashConsistency, KilledRunsLeaveEveryListOldOrCompleteAndTheNextRunFinishes) {
  testing::BoardShape shape;
  shape.minForums = shape.maxForums = 20;
  shape.minEntries = 60;
  shape.maxEntries = 120;
  shape.areaLists = false;
  const std::uint32_t seed = 20240;
  BoardPlan plan = testing::planBoard(seed, shape);

  // How long a whole run takes here, on a twin of the board: the kills are
  // spread over that time. The median of three, so that one run slowed by
  // a busy machine does not stretch the time past where the runs end.
  Clock::duration runTime{};
  {
    Board twin;
    testing::writeBoard(twin, plan);
    std::vector<Clock::duration> times;
    for (int i = 0; i < 3; ++i) {
      // The board's missing folders are problems of every night.
      const int status = testing::expectRun(plan, testing::readLists(twin, plan), {}).status();
      Clock::time_point start = Clock::now();
      ASSERT_EQ(runToEnd(twin), status);
      times.push_back(Clock::now() - start);
    }
    std::sort(times.begin(), times.end());
    runTime = times[1];
  }

  Board board;
  testing::writeBoard(board, plan);
  const ListState generated = testing::readLists(board, plan);
  const RunExpectation fromGenerated = testing::expectRun(plan, generated, {});
  std::mt19937 dice(seed);
  std::uniform_int_distribution<long long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count());
  int killedMidway = 0;
  int temporariesLeft = 0;
  // Thirty kills, and more while fewer than five fell mid-run: under an
  // emulator most of a run is its start, and the lists are written late.
  for (int round = 0; round < 30 || (killedMidway < 5 && round < 90); ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    // Every other kill hits a run over the lists as generated, the others
    // one over lists that the program wrote itself.
    if (round % 2 == 0) putLists(board, generated);
    const ListState before = testing::readLists(board, plan);
    const RunExpectation expected = round % 2 == 0 ? fromGenerated : testing::expectRun(plan, before, {});

    Started run = startProgram(board.dir.path());
    ASSERT_TRUE(isStarted(run));
    std::this_thread::sleep_for(std::chrono::microseconds(moment(dice)));
    killNow(run);
    int status = waitFor(run);
    EXPECT_TRUE(status == killedStatus || status == expected.status()) << status;

    const ListState after = testing::readLists(board, plan);
    int oldLists = 0;
    int newLists = 0;
    for (const std::string& list : plan.lists) {
      SCOPED_TRACE(list);
      const std::optional<std::string>& now = after.at(list);
      // A missing list is created empty before it is read.
      if (now == before.at(list) || (!before.at(list) && now == "")) {
        ++oldLists;
        continue;
      }
      ++newLists;
      EXPECT_EQ(testing::listFault(list, expected, now), "");
    }
    if (oldLists > 0 && newLists > 0) ++killedMidway;

    for (const std::string& stray : strayFiles(board, plan)) {
      std::string name = testing::hostPathOf(std::filesystem::path(stray).filename());
      EXPECT_EQ(name[0], '.') << stray;
      EXPECT_FALSE(testing::isShortDosName(name)) << stray;
      ++temporariesLeft;
    }

    const RunExpectation next = testing::expectRun(plan, after, {});
    ASSERT_EQ(runToEnd(board), next.status());
    EXPECT_EQ(testing::listFaults(plan, next, testing::readLists(board, plan)), "");
    EXPECT_EQ(strayFiles(board, plan), std::vector<std::string>{});
  }
  // The kills fell inside the runs, not all before or after them.
  EXPECT_GE(killedMidway, 5) << "run time " << std::chrono::duration_cast<std::chrono::milliseconds>(runTime).count()
                             << " ms";
  RecordProperty("runMilliseconds", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(runTime).count()));
  RecordProperty("killsMidway", killedMidway);
  RecordProperty("temporariesLeftByKills", temporariesLeft);
}

}  // namespace
}  // namespace ordeline
