/*
 * Keeps a list file of recent entries, grouped by area. The header goes to a freshly written file
 * that is closed again; after that one append handle stays open across the areas. Beginning an
 * area only notes its title line and the current day, and the title reaches the file with the
 * first line appended. An area with nothing new therefore leaves no trace in it.
 */
#include "listfile/new_files.h"

#include <algorithm>

#include "listfile/area_state.h"

#include "listfile/list_writer.h"
#include "text/date_reading.h"
#include "text/failure.h"
#include "text/text.h"

namespace ordeline {

namespace {

constexpr int newForDays = 30;

std::string shade(long count) { return std::string(count > 0 ? static_cast<std::size_t>(count) : 0, '\xB1'); }

}  // namespace

NewFilesList makeNewFilesList(DosPaths& paths, const std::string& reportDir, Clock clock, CountrySettings country) {
  NewFilesList list;
  // Only the address is kept, so the paths object must outlive the list.
  list.paths = &paths;
  list.clock = std::move(clock);
  list.country = country;
  // The name is joined straight on, so reportDir must already end in its separator.
  list.fileName = reportDir + "NEWFILES.DAT";
  return list;
}

void writeHeader(NewFilesList& list, std::string_view boardName) {
  TextFile file = openForWriting(*list.paths, list.fileName);
  for (const std::string& line :
       {topBorder(), "\xB3" + std::string(30, ' ') + "NEW FILES LISTING" + std::string(29, ' ') + "\xB3",
        centredBoxLine(boardName), boxRule(), lastUpdatedLine(list.clock()), boxRule(), columnsTop(), columnsHeading(),
        columnsBottom()}) {
    writeLine(file, line);
  }
  closeFile(file);
}

std::string areaTitleLine(std::string_view title) {
  long half = static_cast<long>(title.size() / 2);
  // The right-hand run comes out too long and the cut below trims it: a 10-character title gives
  // 35 + 1 + 10 + 1 + 37 = 84 characters, of which 78 stay.
  std::string line = shade(40 - half) + " " + std::string(title) + " " + shade(42 - half);
  return line.substr(0, 78);
}

void beginArea(NewFilesList& list, std::string_view title) {
  list.areaTitleLine = areaTitleLine(title);
  list.titleWritten = false;
  list.areaClock = list.clock();
  list.areaToday = dayNumber(list.areaClock->date);
  if (!list.file.isOpen()) list.file = openForAppending(*list.paths, list.fileName);
}

bool isNew(NewFilesList& list, std::string_view entry, std::string_view directory) {
  if (directory.find("RESTRICT") != std::string_view::npos) return false;
  // A short entry line's columns reach into its continuation texts, read
  // there as the date reader has always seen them: joined by 0x01.
  std::string_view columns = midView(entry, 22, 12);
  std::string bytes(columns);
  std::replace(bytes.begin(), bytes.end(), continuationSeparator, '\x01');
  std::string_view dateText = trimView(bytes);
  ClockReading now = list.areaClock ? *list.areaClock : list.clock();
  int today = list.areaClock ? list.areaToday : dayNumber(now.date);
  std::optional<int> day = dayNumberOf(dateText, list.country, now.date.year());
  // With today as day 1000, day 970 still passes and 969 does not. Dates in the future pass too; a
  // date that gives no day number does not.
  return day && today - newForDays <= *day;
}

void appendLine(NewFilesList& list, std::string_view line) {
  if (!list.file.isOpen()) throw Failure("cannot write " + list.fileName + ": it is not open");
  if (!list.titleWritten) {
    writeLine(list.file, "");
    writeLine(list.file, list.areaTitleLine);
    // Set only once both writes have returned, so after a throw the title is still owed to the
    // next line.
    list.titleWritten = true;
  }
  writeLine(list.file, line);
}

void endAreaLines(NewFilesList& list) {
  // One write for the area rather than one a line; a failure belongs to the
  // area in hand, whose trap passes it over.
  if (list.file.isOpen()) flushFile(list.file);
}

void closeNewFiles(NewFilesList& list) {
  try {
    if (list.file.isOpen()) closeFile(list.file);
  } catch (const Failure&) {
  }
}

}  // namespace ordeline
