#include "run/run.h"

#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "forum/forum_table.h"
#include "host/board_lock.h"
#include "host/board_root.h"
#include "host/dry_run_disk.h"
#include "listing/list_directory.h"
#include "text/failure.h"
#include "text/text.h"
#include "dos/text_file.h"
#include "report/list_diff.h"
#include "run/closing_lines.h"
#include "run/command_line.h"
#include "run/passes.h"
#include "run/run_context.h"
#include "run/settings.h"
#include "text/ascii.h"
#include "text/program_version.h"

namespace ordeline {

namespace {

void showBanner(RunContext& context) {
  showLine(context.console, "");
  showLine(context.console, programTitle() + " : " + context.site.boardName);
  showLine(context.console, "");
  showLine(context.console, "             FILE NAME                ASSOCIATED SUBDIRECTORY");
  std::string rule = " ";
  for (int i = 0; i < 32; ++i) rule += '\xC4';
  rule += '\xC2';
  for (int i = 0; i < 32; ++i) rule += '\xC4';
  showLine(context.console, rule);
}

bool forumFileOpens(RunContext& context) {
  try {
    TextFile file = openForReading(context.paths, context.forumFileName);
    closeFile(file);
    return true;
  } catch (const Failure&) {
    return false;
  }
}

// "settings file /srv/bbs/ORDELINE.CFG", or where none was found.
std::string settingsFileText(const Settings& settings, const HostPath& currentDir) {
  return settings.file ? "settings file " + *settings.file : "no settings file in " + currentDir;
}

// A forum data file that does not open: where the run looked for it, and
// the settings that put it there.
std::string forumFileNotFound(RunContext& context, const Settings& settings, const HostPath& currentDir) {
  std::optional<std::string> host = hostPathFor(context.paths, context.forumFileName);
  std::string where = host ? "host path " + *host : "drive " + context.forumFileName.substr(0, 2) + " is out";
  std::string text = "not found (" + where + "; " + settingsFileText(settings, currentDir) + ")";
  if (looksUnquoted(context.forumFileName)) text += " (quote the path: the shell removes backslashes)";
  return text;
}

// A forum data file on a drive that no Drive line maps could never open:
// say where the line belongs, rather than that the file does not exist.
void checkForumFileDrive(const std::string& forumFileName, const Settings& settings,
                         const HostPath& currentDir) {
  if (forumFileName.size() < 2 || forumFileName[1] != ':') return;
  char letter = forumFileName[0];
  letter = asciiUpper(letter);
  if (letter < 'A' || letter > 'Z' || settings.drives.count(letter) != 0) return;
  if (settings.drivesOut.count(letter) != 0) return;  // mapped, but out: the file is not found
  std::string drive(1, letter);
  std::string where = settingsFileText(settings, currentDir);
  if (settings.file) where += " has no Drive " + drive + " line";
  throw Failure(forumFileName + ": drive " + drive + ": is not mapped (" + where + ")");
}

// The report files are written in ReportDir: one that a link takes out of
// the board is a fault of the settings, found before anything is written.
// A missing one is left to the report's own opening to name.
void checkReportDir(RunContext& context, const Settings& settings) {
  const std::string& reportDir = context.site.reportDir;
  if (reportDir.empty() || !settings.file) return;
  HostPath host;
  try {
    host = context.paths.findExisting(reportDir);
  } catch (const Failure&) {
    return;
  }
  if (liesInBoard(context.paths.board(), host)) return;
  throw SettingsError(*settings.file + ": ReportDir " + reportDir + " leads outside the board");
}

// An outage, not a fault: the run goes on with the drive out, and says so
// once, whatever the console shows.
void warnOfDrivesOut(const Settings& settings, Host& host) {
  if (settings.drivesOut.empty()) return;
  for (const auto& [letter, drive] : settings.drivesOut) {
    *host.errors << "ordeline: " << driveOutNotice(letter, drive) << "\n";
  }
  host.errors->flush();
}

void maintainBoard(RunContext& context) {
  if (!context.options.quiet) showBanner(context);
  loadForumTable(context.forums, context.paths, context.forumFileName);
  context.report = makeStatusReport(context.paths, context.site.reportDir);
  beginRun(context.report, context.clock(), context.forumFileName);
  context.newFiles = makeNewFilesList(context.paths, context.site.reportDir, context.clock, context.country);
  writeHeader(context.newFiles, context.site.boardName);
  AreaContext areas = areaContextOf(context);
  maintainUploadLists(context.forums, areas);
  maintainAreaLists(context.forums, areas);
  closeNewFiles(context.newFiles);
}

// Each area's end removes a _1.2 that a DOS program left; the run's end
// does too, so that none is left even when no area reached its end.
void removeListingLeftover(RunContext& context) noexcept {
  try {
    removeStaleListing(context.paths);
  } catch (const Failure&) {
    // Nothing reads it: the next run tries again.
  }
}

// A dry run's report, as its disk holds it, shown as console lines.
void showDryRunReport(RunContext& context, DryRunFiles& files, Console& console) {
  std::optional<std::string> bytes;
  try {
    bytes = writtenAt(files, context.paths.findForCreating(context.report.fileName));
  } catch (const Failure&) {
  }
  if (!bytes) return;
  // Every line the report holds ends in CR LF; a lone CR inside one stays.
  std::string_view rest = *bytes;
  while (!rest.empty()) {
    std::size_t end = rest.find("\r\n");
    showLine(console, rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
  }
}

int runChecked(const std::vector<std::string>& arguments, Host& host) {
  HostOptions hostOptions = splitOptions(arguments);
  if (hostOptions.help) {
    for (const std::string& text : helpText()) showLine(host.console, text);
    for (const std::string& text : optionsHelpText()) showLine(host.console, text);
    return 0;
  }
  if (hostOptions.version) {
    showLine(host.console, versionLine());
    return 0;
  }
  if (!hostOptions.unknown.empty()) {
    *host.errors << "ordeline: unknown option " << hostOptions.unknown << " (see ordeline --help)\n";
    host.errors->flush();
    return 255;
  }
  CommandLine line = readCommandLine(commandTail(hostOptions.arguments));
  if (line.showHelp || line.namesNoFile) {
    for (const std::string& text : helpText()) showLine(host.console, text);
    if (line.showHelp) return 0;
    *host.errors << "ordeline: give the forum data file as a DOS path, for example C:\\BBS\\FORUMS.DAT\n";
    host.errors->flush();
    return 1;
  }
  // A word the run does not read is named, so that a mistyped switch is
  // seen; the run goes on without it.
  for (const std::string& word : line.ignored) *host.errors << "ordeline: ignored: " << word << "\n";
  host.errors->flush();

  Settings settings = loadSettings(host.disk, host.currentDir, host.settingsVariable, host.localeCountry);
  warnOfDrivesOut(settings, host);
  checkForumFileDrive(line.forumFileName, settings, host.currentDir);
  // A dry run is the same run, but its files stay in memory and its console
  // shows only the status report, at the end, under a line that says so.
  bool dryRun = hostOptions.dryRun;
  // The dry run's files, kept in memory by a disk over the host's.
  std::shared_ptr<DryRunFiles> dryRunFiles = dryRun ? std::make_shared<DryRunFiles>() : nullptr;
  RunContext context{settings.site,  settings.country, line.options, line.forumFileName,
                     DosPaths(settings.drives, host.currentDir, lettersOut(settings),
                              dryRun ? dryRunDisk(host.disk, dryRunFiles) : host.disk),
                     host.clock,
                     dryRun ? Console{} : host.console};
  context.outcome.errors = host.errors;
  context.keepDiffs = hostOptions.diff;
  if (host.walkBoardPaths) context.paths.board().kernelResolves = false;
  checkReportDir(context, settings);

  if (!forumFileOpens(context)) {
    showLine(host.console, context.forumFileName + " does not exist");
    reportProblem(context.outcome, context.forumFileName, forumFileNotFound(context, settings, host.currentDir));
    return 1;
  }
  // Held to the run's end, by a dry run as by a real one; a second run ends
  // here, before any file is written. A dry run makes no lock file.
  BoardLock lock = lockBoard(host.currentDir, dryRun ? LockFile::leftBehindNone : LockFile::stays);
  try {
    maintainBoard(context);
  } catch (...) {
    removeListingLeftover(context);
    throw;
  }
  removeListingLeftover(context);
  if (dryRun) {
    showLine(host.console, "Dry run: nothing was changed. The status report this run would write:");
    showDryRunReport(context, *dryRunFiles, host.console);
  } else if (!context.options.quiet) {
    showClosingLines(context.console, context.paths, context.site.reportDir, context.outcome);
  }
  showListDiffs(host.console, context.listDiffs);
  return context.outcome.failed ? 1 : 0;
}

}  // namespace

int run(const std::vector<std::string>& arguments, Host& host) {
  try {
    return runChecked(arguments, host);
  } catch (const std::bad_alloc&) {
    *host.errors << "ordeline: out of memory\n";
  } catch (const std::exception& failure) {
    *host.errors << "ordeline: " << failure.what() << "\n";
  }
  host.errors->flush();
  return 255;
}

}  // namespace ordeline
