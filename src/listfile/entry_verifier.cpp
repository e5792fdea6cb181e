#include "listfile/entry_verifier.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/directory_lister.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "report/status_report.h"

namespace ordeline {

namespace {

const char* const offlineMarker = " \xAEOFFLINE\xAF";

// Asks whether the file would open rather than opening it: the same answer
// without an open and a close for every entry of the list.
bool fileExists(RunContext& context, AreaState& state, std::string_view name) {
  state.failureFlag = false;
  if (!staysInArea(name)) return false;
  state.failureFlag = !opensForReading(context.paths, state.area.directory, name);
  return !state.failureFlag;
}

// The one-file listing's only line that can name the entry's file is its
// file line: the heading and the count of files begin with blanks.
void restoreFromListing(RunContext& context, AreaState& state, std::string& line) {
  ListingRequest request = oneFileCommand(state.area.directory, line);
  std::optional<std::string> listingLine;
  trap(state, [&] { listingLine = oneFileLine(context.paths, context.country.dateOrder, request); });
  if (listingLine && isEntryFileLine(line, *listingLine)) line = restoreEntry(line, *listingLine);
}

}  // namespace

bool staysInArea(std::string_view name) {
  // Most bytes are none of the four: one test each, through a table.
  static constexpr auto marked = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {'\\', '/', ':', '.'}) table[c] = true;
    return table;
  }();
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (!marked[static_cast<unsigned char>(c)]) continue;
    if (c != '.' || (i + 1 < name.size() && name[i + 1] == '.')) return false;
  }
  return true;
}

bool isEntryFileLine(std::string_view entryLine, std::string_view listingLine) {
  std::string_view name = entryFileName(entryLine);
  std::string_view baseName = name.substr(0, name.find('.'));
  return isFileLine(listingLine) && trimRight(leftText(listingLine, 8)) == upperText(baseName);
}

std::string restoreEntry(std::string_view line, std::string_view listingLine) {
  if (line.size() < 31) return std::string(line);
  return leftText(line, 13) + sizeField(dirSizeText(listingLine)) + " " + dateField(dirDateTail(listingLine)) +
         midText(line, 32);
}

bool verifyEntry(RunContext& context, AreaState& state, std::string& line) {
  if (fileExists(context, state, entryFileName(line))) {
    // A marker counts from column 12 to 29: no need to look further on.
    long p = findText(std::string_view(line).substr(0, 35), "OFFLINE", 12);
    if (p >= 12 && p <= 29) restoreFromListing(context, state, line);
    return true;
  }
  std::string shownName = trim(leftText(line, 12));
  if (context.options.skipMissing) {
    trap(state, [&] { writeNote(context.report, "Can't Find " + shownName + ". Skipped"); });
    return true;
  }
  if (context.options.deleteMissing && !state.directoryMissing) {
    trap(state, [&] { writeNote(context.report, shownName + " was deleted from list"); });
    return false;
  }
  if (state.directoryMissing && !state.directoryNoted) {
    // An outage (a disc out, a share down) is no set of deleted files.
    trap(state, [&] { writeNote(context.report, state.area.directory + " not found: nothing deleted"); });
    state.directoryNoted = true;
  }
  ++state.offlineCount;
  if (findText(line, "OFFLINE") == 0) {
    trap(state, [&] { writeNote(context.report, shownName + " marked as \xAEOFFLINE\xAF"); });
  }
  // The marker would cut a name that runs past column 12, and the entry
  // would then name another file: such a line stays as it is.
  if (line.size() >= 22 && entryFileName(line).size() <= 12) line.replace(12, 10, offlineMarker);
  return true;
}

}  // namespace ordeline
