#pragma once

// What the maintenance of one area needs of the run: the run owns it all
// and builds this view over it, so that the stages know nothing of the run.

#include <memory>
#include <string>
#include <vector>

#include "listfile/new_files.h"
#include "text/clock.h"
#include "text/date_order.h"
#include "dos/console.h"
#include "dos/dos_path.h"
#include "listing/gathering.h"
#include "report/run_outcome.h"
#include "report/status_report.h"

namespace ordeline {

// The settings and switches that the stages read.
struct AreaSettings {
  std::string boardName;          // for the lists' headers
  int entryLimit = 500;           // entry lines at which a list is too large
  bool addDescriptions = false;   // an added archive gets its own description
  bool continuationMarker = false;
  bool deleteMissing = false;     // /D
  bool addFromDirectory = false;  // /A
  bool quiet = false;             // /Q
  bool skipMissing = false;       // /S
  DateOrder dateOrder = DateOrder::monthDayYear;
  bool keepDiffs = false;         // --diff: each rewritten list's diff goes to listDiffs
};

struct AreaContext {
  AreaSettings settings;
  DosPaths& paths;
  const Clock& clock;
  Console& console;
  StatusReport& report;
  RunOutcome& outcome;
  NewFilesList& newFiles;
  // The facts of a directory gathered ahead for its listing: the area in
  // hand's, or the next area's once the one in hand has been compared.
  std::unique_ptr<DirectoryGathering>& gathering;
  std::vector<std::string>& listDiffs;
};

}  // namespace ordeline
