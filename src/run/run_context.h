#pragma once

#include <memory>
#include <string>
#include <vector>

#include "forum/forum_table.h"
#include "listfile/new_files.h"
#include "text/clock.h"
#include "dos/console.h"
#include "text/country_settings.h"
#include "dos/dos_path.h"
#include "listing/gathering.h"
#include "report/run_outcome.h"
#include "report/status_report.h"
#include "run/command_line.h"
#include "run/settings.h"

namespace ordeline {

// What lives for the whole run. Stages take it by reference; nothing of it
// is global, so a test runs the whole program in-process at a fixed clock.
struct RunContext {
  SiteSettings site;
  CountrySettings country;
  RunOptions options;
  std::string forumFileName;
  DosPaths paths;
  Clock clock;
  Console console;
  ForumTable forums{};
  StatusReport report{};
  NewFilesList newFiles{};
  // What was done, and the problems met: the exit status and the last line.
  RunOutcome outcome{};
  // The facts of a directory gathered ahead for its listing: the area in
  // hand's, or the next area's once the one in hand has been compared.
  std::unique_ptr<DirectoryGathering> gathering{};
  // With --diff: each rewritten list's diff, made as its rewrite ends so
  // that only the diff's text is kept to the run's end.
  bool keepDiffs = false;
  std::vector<std::string> listDiffs{};
};

}  // namespace ordeline
