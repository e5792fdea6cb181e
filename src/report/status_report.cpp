#include "report/status_report.h"

#include <optional>

#include "dos/file_rules.h"
#include "text/failure.h"
#include "text/text.h"
#include "text/program_version.h"

namespace ordeline {

namespace {

// A field of 31 columns: a backslash, 29 blanks, a backslash.
std::string field31() { return "\\" + std::string(29, ' ') + "\\"; }

// Area line: two blanks between the fields; console row: "│" under the
// heading rule's "┬".
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
std::string areaLineFormat() { return " " + field31() + "  " + field31(); }
std::string areaRowFormat() { return " " + field31() + " \xB3 " + field31(); }
#pragma GCC diagnostic pop

constexpr std::string_view notePrefix = "        \xC4 ";

void writeHeader(TextFile& file, const ClockReading& now, std::string_view forumFileName) {
  writeLine(file, "");
  writeLine(file, std::string(16, '\xB2') + "  " + programTitle() + " Status Report  " + std::string(17, '\xB2'));
  writeLine(file, "");
  writeLine(file, "       ORDELINE was last run at " + timeText(now) + " on " + dateText(now));
  writeLine(file, "       Specified forum data file name was " + std::string(forumFileName));
  writeLine(file, "");
  // "FILE NAME" over the list path column (from 2), "ASSOCIATED" over the
  // subdirectory column (from 35).
  writeLine(file, " FILE NAME" + std::string(24, ' ') + "ASSOCIATED SUBDIRECTORY");
  writeLine(file, " " + std::string(64, '\xC4'));
}

}  // namespace

StatusReport makeStatusReport(DosPaths& paths, const std::string& reportDir) {
  StatusReport report;
  report.paths = &paths;
  report.fileName = reportDir + "ORDELINE.TXT";
  return report;
}

void beginRun(StatusReport& report, const ClockReading& now, std::string_view forumFileName) {
  DosPaths& paths = *report.paths;
  // Appending creates a missing report, so the delete that follows always
  // has a file to remove.
  TextFile old = openForAppending(paths, report.fileName);
  std::optional<FileOwner> owner = ownerOf(old);
  closeFile(old);
  deleteFile(paths, report.fileName);
  TextFile file = openForWriting(paths, report.fileName);
  // The report written afresh is still the board's, as the old one was.
  if (owner) keepOwner(file, *owner);
  writeHeader(file, now, forumFileName);
  closeFile(file);
}

void openAreaSection(StatusReport& report, std::string_view listPath, std::string_view directory) {
  // Only one section is open at a time.
  if (report.file.isOpen()) closeFile(report.file);
  report.file = openForAppending(*report.paths, report.fileName);
  writeLine(report.file, "");
  writeLine(report.file, areaLine(listPath, directory));
}

void writeNote(StatusReport& report, std::string_view text) {
  if (!report.file.isOpen()) throw Failure("the status report " + report.fileName + " is not open");
  writeLine(report.file, std::string(notePrefix) + std::string(text));
}

void closeAreaSection(StatusReport& report) {
  if (report.file.isOpen()) closeFile(report.file);
}

void reportMissingAreaList(StatusReport& report, std::string_view path) {
  TextFile file = openForAppending(*report.paths, report.fileName);
  writeLine(file, "");
  writeLine(file, " CAN'T FIND " + trim(path));
  closeFile(file);
}

void loseLines(StatusReport& report, RunOutcome& outcome, const Failure& failure) {
  if (report.linesLost) {
    outcome.failed = true;
    return;
  }
  report.linesLost = true;
  std::string reason = failure.reason.empty() ? failure.what() : failure.reason;
  reportProblem(outcome, report.fileName, reason + ": report lines lost");
}

void showAreaRow(Console& console, std::string_view listPath, std::string_view directory) {
  showLine(console, areaRow(listPath, directory));
}

std::string areaLine(std::string_view listPath, std::string_view directory) {
  return formatFields(areaLineFormat(), {upperText(listPath), upperText(directory)});
}

std::string areaRow(std::string_view listPath, std::string_view directory) {
  return formatFields(areaRowFormat(), {upperText(listPath), upperText(directory)});
}

}  // namespace ordeline
