#pragma once

// The new-files list NEWFILES.DAT: one boxed header, then for every area
// with new entries its title line and those entries.

#include <optional>
#include <string>
#include <string_view>

#include "text/clock.h"
#include "text/country_settings.h"
#include "dos/dos_path.h"
#include "dos/text_file.h"

namespace ordeline {

struct NewFilesList {
  DosPaths* paths = nullptr;
  Clock clock;
  CountrySettings country;
  std::string fileName;  // reportDir + "NEWFILES.DAT"
  TextFile file;         // kept open from one area to the next
  std::string areaTitleLine;
  bool titleWritten = false;
  // The clock as the area began: read once, not once an entry.
  std::optional<ClockReading> areaClock;
  int areaToday = 0;  // areaClock's day number
};

NewFilesList makeNewFilesList(DosPaths& paths, const std::string& reportDir, Clock clock, CountrySettings country);

// Creates the list afresh with its 9 header lines. Throws Failure.
void writeHeader(NewFilesList& list, std::string_view boardName);

// Takes the area's title and the clock, and opens the list for appending.
void beginArea(NewFilesList& list, std::string_view title);
// Whether an entry of the area in `directory` goes to the list.
bool isNew(NewFilesList& list, std::string_view entry, std::string_view directory);
// One line of a new entry, behind the area's title line.
void appendLine(NewFilesList& list, std::string_view line);
// Writes out the lines the area appended, so that a failure to write them
// belongs to that area. Throws Failure.
void endAreaLines(NewFilesList& list);
// Ends the output that stays open between areas. Its writes belong to the
// areas, whose failures are passed over; so is a failure here.
void closeNewFiles(NewFilesList& list);

// The area's line of shade characters around its title, 78 wide.
std::string areaTitleLine(std::string_view title);

}  // namespace ordeline
