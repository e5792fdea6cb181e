#pragma once

// What the night did and what it could not do: the counts for the console's
// last line, and the problems that make the exit status 1.

#include <cstdint>
#include <ostream>
#include <string_view>

namespace ordeline {

struct RunOutcome {
  std::ostream* errors = nullptr;  // the problems' lines; none in tests that do not ask
  int lists = 0;                   // list sections the run opened
  // Lists left as they were because of a problem: not found, not readable
  // (or not to the end), read-only, not writable, a rewrite that failed, a
  // list changed during the run, a list too large. Not counted: an area
  // directory that is out (its list is rewritten, marked), an area list
  // that cannot be read (no list section) and lost report lines.
  int notMaintained = 0;
  // Entries of the lists rewritten (a list left as it was counts none):
  // marked off-line this run, restored, deleted with /D, added with /A.
  std::int64_t marked = 0;
  std::int64_t restored = 0;
  std::int64_t deleted = 0;
  std::int64_t added = 0;
  bool failed = false;  // some problem was met: the exit status is 1
};

// One problem: "ordeline: " + the DOS path as held + ": " + the text, on
// standard error at once (a crontab's mail keeps the order), and the run
// ends with status 1.
void reportProblem(RunOutcome& outcome, std::string_view dosPath, std::string_view text);

// The same line for what the sysop should know of a list that was
// maintained all the same: the exit status stays.
void reportWarning(RunOutcome& outcome, std::string_view dosPath, std::string_view text);

}  // namespace ordeline
