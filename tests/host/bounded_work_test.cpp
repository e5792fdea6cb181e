// Work done in a capped child: its answer comes back whole, and a work
// that maps too much, spins or hangs gives none, in about the time its
// limits allow.

#include "host/bounded_work.h"
#include "host/local_time.h"
#include "support/host_limits.h"

#include <signal.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ordeline {
namespace {

constexpr std::uint64_t mib = 1024 * 1024;
const WorkLimits limits{32 * mib, 2, 3};

// For the tests of a forked child alone.
#ifndef _WIN32
double secondsFor(const std::function<void()>& step) {
  auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
#endif

TEST(BoundedWork, TheAnswerComesBackWhole) {
  // Larger than a pipe holds: the child writes while the run reads.
  std::string large(300 * 1024, 'x');
  large[12345] = '\0';
  large.back() = '\n';
  for (const std::string& answer : {std::string(), std::string("one line\n"), large}) {
    BoundedOutcome outcome = runBounded(limits, [&answer] { return answer; });
    ASSERT_TRUE(outcome.answer.has_value());
    EXPECT_EQ(*outcome.answer, answer);
    EXPECT_GT(outcome.peakResidentBytes, 0u);
  }
}

// For the tests of a forked child alone.
#ifndef _WIN32
// Touching every page makes the memory resident, as a decompressor's
// tables are.
std::string touching(std::size_t bytes) {
  std::vector<char> memory(bytes);
  for (std::size_t i = 0; i < memory.size(); i += 4096) memory[i] = static_cast<char>(i);
  return std::to_string(memory[4096]);
}
#endif

// A run whose starter ignored SIGCHLD cannot wait for its children: the
// answer still comes back, a failed work still gives none.
TEST(BoundedWork, AnswersWhereChildrenAreReapedForTheRun) {
#ifdef _WIN32
  GTEST_SKIP() << "SIGCHLD and reaped children: POSIX signals, no fork on Windows";
#else
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);
  BoundedOutcome answered = runBounded(limits, [] { return std::string("reaped"); });
  BoundedOutcome failed = runBounded(limits, []() -> std::string { throw std::runtime_error("no"); });
  ::sigaction(SIGCHLD, &before, nullptr);
  EXPECT_EQ(answered.answer, std::optional<std::string>("reaped"));
  EXPECT_EQ(failed.answer, std::nullopt);
#endif
}

TEST(BoundedWork, MemoryPastTheCapGivesNoAnswer) {
#ifdef _WIN32
  GTEST_SKIP() << "the cap is RLIMIT_AS on a forked child: Windows has neither";
#else
  if (!testing::hostEnforcesAddressSpaceLimit()) GTEST_SKIP() << "this host ignores address-space limits (an emulator)";
  BoundedOutcome within = runBounded(limits, [] { return touching(16 * mib); });
  EXPECT_EQ(within.answer, std::optional<std::string>("0"));
  BoundedOutcome past = runBounded(limits, [] { return touching(256 * mib); });
  EXPECT_EQ(past.answer, std::nullopt);
  // The allocation failed: the child never grew by the 256 MiB.
  EXPECT_LT(past.peakResidentBytes, within.peakResidentBytes + 64 * mib);
  // A library's malloc of terabytes gets no memory: a null, or under the
  // address sanitizer the child's end.
  BoundedOutcome terabytes = runBounded(limits, [] {
    void* memory = std::malloc(std::size_t{1} << 40);
    std::free(memory);
    return std::string(memory == nullptr ? "null" : "memory");
  });
  EXPECT_NE(terabytes.answer, std::optional<std::string>("memory"));
#endif
}

// A child ended by its processor time or a crash would dump its core in
// the run's directory.
TEST(BoundedWork, TheChildLeavesNoCore) {
#ifdef _WIN32
  GTEST_SKIP() << "RLIMIT_CORE of a forked child: Windows has neither";
#else
  BoundedOutcome outcome = runBounded(limits, [] {
    struct rlimit core {};
    ::getrlimit(RLIMIT_CORE, &core);
    return std::to_string(core.rlim_cur) + " " + std::to_string(core.rlim_max);
  });
  EXPECT_EQ(outcome.answer, std::optional<std::string>("0 0"));
#endif
}

TEST(BoundedWork, ProcessorTimePastTheCapGivesNoAnswer) {
#ifdef _WIN32
  GTEST_SKIP() << "the work runs in a forked copy of the run on POSIX; Windows has no fork: a work that spins cannot be ended apart from the run";
#else
  BoundedOutcome outcome;
  double seconds = secondsFor([&outcome] {
    outcome = runBounded({32 * mib, 1, 30}, [] {
      volatile std::uint64_t spin = 0;
      for (;;) spin = spin + 1;
      return std::string();
    });
  });
  EXPECT_EQ(outcome.answer, std::nullopt);
  EXPECT_LT(seconds, 20.0);
#endif
}

TEST(BoundedWork, AStuckChildIsEndedAndTriedOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "the work runs in a forked copy of the run on POSIX; Windows has no fork (and pause, pipe): a stuck work cannot be ended apart from the run";
#else
  int tries[2];
  ASSERT_EQ(::pipe(tries), 0);
  BoundedOutcome outcome;
  double seconds = secondsFor([&outcome, &tries] {
    outcome = runBounded({32 * mib, 5, 1}, [&tries] {
      if (::write(tries[1], "t", 1) != 1) return std::string();
      ::pause();  // waits without spending processor time
      return std::string("never");
    });
  });
  ::close(tries[1]);
  char counted[8];
  ssize_t count = ::read(tries[0], counted, sizeof counted);
  ::close(tries[0]);
  EXPECT_EQ(outcome.answer, std::nullopt);
  EXPECT_EQ(count, 2);
  EXPECT_LT(seconds, 10.0);
#endif
}

TEST(BoundedWork, AWorkThatFailsGivesNoAnswer) {
  EXPECT_EQ(runBounded(limits, []() -> std::string { throw std::runtime_error("no"); }).answer, std::nullopt);
  EXPECT_EQ(runBounded(limits, []() -> std::string { throw std::bad_alloc(); }).answer, std::nullopt);
  // Only a forked child may end itself without ending the run.
#ifndef _WIN32
  EXPECT_EQ(runBounded(limits, []() -> std::string { ::_exit(0); }).answer, std::nullopt);
  EXPECT_EQ(runBounded(limits, []() -> std::string {
              ::kill(::getpid(), SIGKILL);
              return "killed";
            }).answer,
            std::nullopt);
#endif
}

// The listing's thread reads local time while the description's child is
// made: the child must find the C library's time lock free, or its first
// time conversion (an archive's dates) hangs until the wait runs out.
TEST(BoundedWork, AChildMadeWhileAnotherThreadReadsLocalTimeIsNotStuck) {
#ifdef _WIN32
  GTEST_SKIP() << "the work runs in a forked copy of the run on POSIX; Windows has no fork: the lock a fork can inherit held does not arise (localtime_r is POSIX)";
#else
  std::atomic<bool> done{false};
  std::thread reader([&done] {
    for (std::int64_t moment = 0; !done.load(std::memory_order_relaxed); moment += 3600) localMoment(moment);
  });
  int answered = 0;
  for (int i = 0; i < 60; ++i) {
    BoundedOutcome outcome = runBounded(WorkLimits{32 * mib, 2, 2}, [] {
      std::tm local{};
      std::time_t now = std::time(nullptr);
      return std::string(::localtime_r(&now, &local) != nullptr ? "converted" : "no time");
    });
    if (outcome.answer == "converted") ++answered;
  }
  done = true;
  reader.join();
  EXPECT_EQ(answered, 60);
#endif
}

}  // namespace
}  // namespace ordeline
