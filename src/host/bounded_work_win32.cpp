#include "host/bounded_work.h"

#include <windows.h>
#include <psapi.h>

namespace ordeline {

// Windows makes no copy of a running process, and the work is a closure
// over the run's own objects, which no new process could be handed. A
// thread of its own that overran its wait could be neither ended safely
// (TerminateThread leaves the heap's locks held) nor left running (it
// reads through the caller's objects, gone once this returns); a job's
// memory cap would hold the run's other threads as well. So the work runs
// here, on the caller's thread, within the budget it keeps itself: the
// limits are a backstop that this host does not give.
BoundedOutcome runBounded(const WorkLimits&, const std::function<std::string()>& work) {
  BoundedOutcome outcome;
  try {
    outcome.answer = work();
  } catch (...) {
    outcome.answer.reset();
  }
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) {
    outcome.peakResidentBytes = static_cast<std::uint64_t>(counters.PeakWorkingSetSize);
  }
  return outcome;
}

}  // namespace ordeline
