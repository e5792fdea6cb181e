/*
 * Builds the console's closing block from the run's counts and the report directory. The directory
 * is joined to each file name as it stands, so it must already end in its separator.
 */
#include "run/closing_lines.h"

#include <optional>

namespace ordeline {

namespace {

// "Status report was written to C:\BBS\REPORTS\ORDELINE.TXT (/srv/...)": the
// host path tells a sysop at a shell where to look.
void showWrittenTo(Console& console, DosPaths& paths, std::string_view what, const std::string& dosPath) {
  // A DOS path that yields no host path gives an empty last part, not a pair of empty brackets.
  std::optional<std::string> host = hostPathFor(paths, dosPath);
  showLine(console, std::string(what) + " was written to " + dosPath, host ? " (" + *host + ")" : std::string());
}

}  // namespace

std::string countsLine(const RunOutcome& outcome) {
  // Only exactly 1 takes the singular: 0 gives "0 lists: ", 1 gives "1 list: ".
  std::string line = std::to_string(outcome.lists) + (outcome.lists == 1 ? " list: " : " lists: ") +
                     std::to_string(outcome.marked) + " marked, " + std::to_string(outcome.restored) +
                     " restored, " + std::to_string(outcome.deleted) + " deleted, " +
                     std::to_string(outcome.added) + " added";
  if (outcome.notMaintained > 0) line += "; " + std::to_string(outcome.notMaintained) + " not maintained (see above)";
  return line;
}

void showClosingLines(Console& console, DosPaths& paths, std::string_view reportDir, const RunOutcome& outcome) {
  showLine(console, "");
  showWrittenTo(console, paths, "Status report", std::string(reportDir) + "ORDELINE.TXT");
  showWrittenTo(console, paths, "New files list", std::string(reportDir) + "NEWFILES.DAT");
  showLine(console, countsLine(outcome));
}

}  // namespace ordeline
