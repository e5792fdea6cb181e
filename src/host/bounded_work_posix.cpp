#include "host/bounded_work.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "host/local_time.h"
#include "text/ascii.h"

namespace ordeline {

namespace {

// The last byte of a whole answer: a child ended while writing leaves none.
constexpr char answerEnd = '\n';

struct Pipe {
  int read = -1;
  int write = -1;
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

// The address space mapped now, from /proc/self/statm: the sanitizers map
// terabytes of shadow up front, so that only a cap above what is mapped
// works for every build.
bool mappedBytes(std::uint64_t& bytes) {
  int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[64];
  ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return false;
  std::uint64_t pages = 0;
  ssize_t i = 0;
  for (; i < got && isAsciiDigit(text[i]); ++i) pages = pages * 10 + static_cast<unsigned>(text[i] - '0');
  if (i == 0) return false;
  bytes = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return true;
}

// In the child: the caps. Without the memory cap the child gives no answer.
// A child ended by a limit or a crash leaves no core file behind in the
// run's directory.
bool limitChild(const WorkLimits& limits) {
  std::uint64_t mapped = 0;
  if (!mappedBytes(mapped)) return false;
  struct rlimit memory;
  memory.rlim_cur = memory.rlim_max = static_cast<rlim_t>(mapped + limits.memoryBytes);
  struct rlimit cpu;
  cpu.rlim_cur = limits.cpuSeconds;
  cpu.rlim_max = limits.cpuSeconds + 1;
  struct rlimit core = {0, 0};
  return ::setrlimit(RLIMIT_AS, &memory) == 0 && ::setrlimit(RLIMIT_CPU, &cpu) == 0 &&
         ::setrlimit(RLIMIT_CORE, &core) == 0;
}

bool writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t put = ::write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

[[noreturn]] void beTheChild(const WorkLimits& limits, const std::function<std::string()>& work, int answerFd) {
  int status = 1;
  if (limitChild(limits)) {
    try {
      std::string answer = work();
      answer += answerEnd;
      if (writeAll(answerFd, answer.data(), answer.size())) status = 0;
    } catch (...) {
    }
  }
  // Nothing of the run's is flushed or destroyed twice: no exit handlers.
  ::_exit(status);
}

std::int64_t millisecondsNow() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads the answer until the child closes its end; false when the wait
// runs out first.
bool readAnswer(int fd, std::string& answer, unsigned waitSeconds) {
  std::int64_t deadline = millisecondsNow() + std::int64_t{waitSeconds} * 1000;
  char buffer[4096];
  for (;;) {
    std::int64_t left = deadline - millisecondsNow();
    if (left <= 0) return false;
    struct pollfd ready = {fd, POLLIN, 0};
    int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return false;
    if (polled == 0) continue;
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
}

struct Attempt {
  BoundedOutcome outcome;
  bool stuck = false;
};

Attempt attempt(const WorkLimits& limits, const std::function<std::string()>& work) {
  Attempt result;
  Pipe pipe;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return result;
  pipe.read = ends[0];
  pipe.write = ends[1];
  pid_t child;
  {
    // No thread of the run is inside the C library's local-time lock when
    // the copy is made, so the child's own time conversions cannot hang.
    std::unique_lock<std::mutex> noLocalTime = holdLocalTime();
    child = ::fork();
  }
  if (child < 0) return result;
  if (child == 0) {
    ::close(pipe.read);
    beTheChild(limits, work, pipe.write);
  }
  ::close(pipe.write);
  pipe.write = -1;
  std::string answer;
  result.stuck = !readAnswer(pipe.read, answer, limits.waitSeconds);
  if (result.stuck) ::kill(child, SIGKILL);
  int status = 0;
  struct rusage usage {};
  pid_t waited;
  do {
    waited = ::wait4(child, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  // A run started with SIGCHLD ignored has its children reaped for it:
  // then the answer's last byte alone tells that the work came to its end.
  bool waitedFor = waited == child;
  if (waitedFor) result.outcome.peakResidentBytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
  bool ended = !waitedFor || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
  bool whole = ended && !answer.empty() && answer.back() == answerEnd;
  if (!result.stuck && whole) {
    answer.pop_back();
    result.outcome.answer = std::move(answer);
  }
  return result;
}

}  // namespace

BoundedOutcome runBounded(const WorkLimits& limits, const std::function<std::string()>& work) {
  Attempt first = attempt(limits, work);
  if (!first.stuck) return first.outcome;
  return attempt(limits, work).outcome;
}

}  // namespace ordeline
