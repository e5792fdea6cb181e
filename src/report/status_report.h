#pragma once

// The status report ORDELINE.TXT: the run's log, one section per list file.

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/text_file.h"

namespace ordeline {

struct StatusReport {
  DosPaths* paths = nullptr;
  std::string fileName;  // reportDir + "ORDELINE.TXT"
  TextFile file;         // open from openAreaSection to closeAreaSection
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

// A dry run's report, as the run wrote it to the shadow, shown as console
// lines.
void showDryRunReport(StatusReport& report, Console& console);

// The area's console row.
void showAreaRow(Console& console, std::string_view listPath, std::string_view directory);

// The lines themselves, for the writers above and for tests.
std::string areaLine(std::string_view listPath, std::string_view directory);
std::string areaRow(std::string_view listPath, std::string_view directory);

}  // namespace ordeline
