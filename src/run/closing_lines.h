#pragma once

// The console's last lines after a run: where the two report files were
// written, by DOS path and host path, and what the night did.

#include <string>
#include <string_view>

#include "dos/console.h"
#include "dos/dos_path.h"
#include "report/run_outcome.h"

namespace ordeline {

// "12 lists: 3 marked, 1 restored, 0 deleted, 7 added; 1 not maintained
// (see above)", the last part only when a list was not maintained.
std::string countsLine(const RunOutcome& outcome);

// The empty line, the two report lines and the counts line.
void showClosingLines(Console& console, DosPaths& paths, std::string_view reportDir, const RunOutcome& outcome);

}  // namespace ordeline
