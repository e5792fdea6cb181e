/*
 * Writes each problem or warning as one line to the run's error stream; a problem takes the
 * warning's path after marking the run failed.
 */
#include "report/run_outcome.h"

#include <string>

namespace ordeline {

void reportProblem(RunOutcome& outcome, std::string_view dosPath, std::string_view text) {
  // Set before the write, so it holds without a stream too.
  outcome.failed = true;
  reportWarning(outcome, dosPath, text);
}

void reportWarning(RunOutcome& outcome, std::string_view dosPath, std::string_view text) {
  if (outcome.errors == nullptr) return;
  std::string line = "ordeline: ";
  line.append(dosPath).append(": ").append(text).append("\n");
  outcome.errors->write(line.data(), static_cast<std::streamsize>(line.size()));
  outcome.errors->flush();
}

}  // namespace ordeline
