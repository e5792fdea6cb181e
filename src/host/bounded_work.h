#pragma once

// Work on hostile input done apart from the run: in a child process whose
// added memory and processor time the system caps, so that whatever a
// library allocates or computes on the input's word, the run neither grows
// past the cap nor waits without end. The child is a copy of the run (no
// program is started) and hands back its answer as bytes. Windows makes no
// such copy: there the work runs in the run, without the limits
// (bounded_work_win32.cpp says why).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ordeline {

struct WorkLimits {
  // Address space the work may map beyond what the run had mapped.
  std::uint64_t memoryBytes = 0;
  // Processor time: a backstop, which a work held to a budget of its own
  // never reaches; how much a second buys depends on the machine.
  unsigned cpuSeconds = 0;
  // Real time waited for one child before it is ended and the work tried
  // in a new one, once: only a stuck child takes this long.
  unsigned waitSeconds = 0;
};

struct BoundedOutcome {
  // None when the work threw, broke a limit or could not be started.
  std::optional<std::string> answer;
  // The last child's peak resident memory, what it shares with the run
  // included; 0 when not known.
  std::uint64_t peakResidentBytes = 0;
};

// Runs `work` in a child within `limits`. The run's other threads are not
// in the child, so a lock that one of them held when the child was made
// stays held there (malloc's excepted): a work that needs it is stuck, and
// is tried again after waitSeconds.
BoundedOutcome runBounded(const WorkLimits& limits, const std::function<std::string()>& work);

}  // namespace ordeline
