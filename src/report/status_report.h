#pragma once

// The status report ORDELINE.TXT: the run's log, one section per list file.

#include <string>
#include <string_view>

#include "text/clock.h"
#include "dos/console.h"
#include "dos/dos_path.h"
#include "text/failure.h"
#include "dos/text_file.h"
#include "report/run_outcome.h"

namespace ordeline {

struct StatusReport {
  DosPaths* paths = nullptr;
  std::string fileName;  // reportDir + "ORDELINE.TXT"
  TextFile file;         // open from openAreaSection to closeAreaSection
  bool linesLost = false;  // some write failed; said once per run
};

StatusReport makeStatusReport(DosPaths& paths, const std::string& reportDir);

// Discards any earlier report and writes the 8 header lines. Throws Failure.
void beginRun(StatusReport& report, const ClockReading& now, std::string_view forumFileName);

// Opens the report for appending and writes the empty line and the area
// line. The file stays open for the area's notes.
void openAreaSection(StatusReport& report, std::string_view listPath, std::string_view directory);
// The note prefix and the text, as one line. Throws Failure when the
// section is not open.
void writeNote(StatusReport& report, std::string_view text);
void closeAreaSection(StatusReport& report);

// The empty line and " CAN'T FIND " + the trimmed path. Throws Failure.
void reportMissingAreaList(StatusReport& report, std::string_view path);

// Lines that could not be written are lost, never the lists' maintenance:
// the first loss of the run is said on standard error through `outcome`
// ("...ORDELINE.TXT: disk full: report lines lost").
void loseLines(StatusReport& report, RunOutcome& outcome, const Failure& failure);

// Runs one write to the report; one that fails loses its lines.
template <typename Write>
void writeOrLose(StatusReport& report, RunOutcome& outcome, Write&& write) {
  try {
    write();
  } catch (const Failure& failure) {
    loseLines(report, outcome, failure);
  }
}

// The area's console row.
void showAreaRow(Console& console, std::string_view listPath, std::string_view directory);

// The lines themselves, for the writers above and for tests.
std::string areaLine(std::string_view listPath, std::string_view directory);
std::string areaRow(std::string_view listPath, std::string_view directory);

}  // namespace ordeline
