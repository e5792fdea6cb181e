#include "listfile/entry_verifier.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "listfile/area_notes.h"
#include "listfile/entry_start.h"
#include "listing/list_directory.h"
#include "text/text.h"
#include "dos/file_rules.h"
#include "text/ascii.h"

namespace ordeline {

namespace {

const char* const offlineMarker = " \xAEOFFLINE\xAF";
const char* const nineBlanks = "         ";

// Asks whether the file would open rather than opening it: the same answer
// without an open and a close for every entry of the list.
bool fileExists(AreaContext& context, AreaState& state, std::string_view name) {
  return staysInArea(name) && opensForReading(context.paths, state.area.directory, name);
}

bool isDateByte(char c) { return isAsciiDigit(c) || c == '-' || c == '/' || c == '.'; }

// Blanks, then at least one byte that `accept` takes, up to the field's end.
bool blanksThen(std::string_view field, bool (*accept)(char)) {
  std::size_t start = field.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  for (char c : field.substr(start)) {
    if (!accept(c)) return false;
  }
  return true;
}

bool hasOfflineMarker(std::string_view line) { return line.size() >= 22 && line.substr(12, 10) == offlineMarker; }

// The marker, size and date go between the name and its text only when
// the name fits columns 1 to 12 and there is a column 13 to put them in.
bool takesFields(std::string_view line) { return line.size() >= 13 && entryFileName(line).size() <= 12; }

// `head` (columns 1 to 12), `fields` (13 to 31) and the text from column
// 34; without a text the line ends with what the fields hold.
std::string withText(std::string head, std::string_view fields, std::string_view text) {
  head += fields;
  if (!text.empty()) {
    head += "  ";
    head += text;
  } else {
    head = trimRight(head);
  }
  return head;
}

// The name padded to column 12, `fields` in columns 13 to 31 and the text
// that followed the name and its blanks, whole.
std::string fieldsAfterName(std::string_view line, std::string_view fields) {
  std::string_view name = entryFileName(line);
  std::string_view text = line.substr(name.size());
  text.remove_prefix(std::min(text.size(), text.find_first_not_of(' ')));
  return withText(fitField(name, 12), fields, text);
}

// An earlier version wrote the marker over columns 13 to 22 whatever stood
// there: what is left of its text, from column 23, moves to column 34.
std::string fieldsBeforeMovedText(std::string_view line, std::string_view fields) {
  return withText(leftText(line, 12), fields, midView(line, 23, line.size()));
}

// A line that marking lays out anew may hold text in columns 1 to 12: its
// notes name the file. Others show columns 1 to 12, as they always have.
std::string shownName(std::string_view line) {
  if (!carriesSizeAndDate(line) && takesFields(line)) return std::string(entryFileName(line));
  return trim(leftText(line, 12));
}

// The one-file listing's only line that can name the entry's file is its
// file line: the heading and the count of files begin with blanks.
void restoreFromListing(AreaContext& context, AreaState& state, std::string& line) {
  ListingRequest request = oneFileCommand(state.area.directory, entryFileName(line));
  std::optional<std::string> listingLine;
  trap([&] { listingLine = oneFileLine(context.paths, context.settings.dateOrder, request); });
  if (!listingLine || !isEntryFileLine(line, *listingLine)) return;
  std::string restored = restoreEntry(line, *listingLine);
  if (restored == line) return;  // a line that marking leaves as it is
  noteArea(context, state, shownName(line) + " was restored");
  ++state.restoredCount;
  line = std::move(restored);
}

}  // namespace

bool carriesSizeAndDate(std::string_view line) {
  // A marked line may end with its marker: the columns after its end are
  // blank, and a restore fills them in.
  if (hasOfflineMarker(line)) {
    std::string_view date = line.substr(22, 9);
    return date.find_first_not_of(' ') == std::string_view::npos || (date.size() == 9 && blanksThen(date, isDateByte));
  }
  return line.size() >= 31 && line[12] == ' ' && blanksThen(line.substr(13, 8), isAsciiDigit) && line[21] == ' ' &&
         blanksThen(line.substr(22, 9), isDateByte);
}

std::string markEntry(std::string_view line) {
  std::string marked(line);
  if (carriesSizeAndDate(line)) return marked.replace(12, 10, offlineMarker);
  // The marker would cut a name that runs past column 12, and the entry
  // would then name another file: such a line stays as it is.
  if (!takesFields(line)) return marked;
  std::string fields = std::string(offlineMarker) + nineBlanks;
  if (hasOfflineMarker(line)) return fieldsBeforeMovedText(line, fields);
  return fieldsAfterName(line, fields);
}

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
  std::string fields = sizeField(dirSizeText(listingLine)) + " " + dateField(dirDateTail(listingLine));
  if (carriesSizeAndDate(line)) return leftText(line, 13) + fields + midText(line, 32);
  if (!takesFields(line)) return std::string(line);
  if (hasOfflineMarker(line)) return fieldsBeforeMovedText(line, " " + fields);
  return fieldsAfterName(line, " " + fields);
}

bool verifyEntry(AreaContext& context, AreaState& state, std::string& line) {
  if (fileExists(context, state, entryFileName(line))) {
    // A marker counts from column 12 to 29: no need to look further on.
    long p = findText(std::string_view(line).substr(0, 35), "OFFLINE", 12);
    if (p >= 12 && p <= 29) restoreFromListing(context, state, line);
    return true;
  }
  std::string shown = shownName(line);
  bool outage = state.directoryMissing || state.directoryEmpty;
  if (outage && !state.directoryNoted) {
    // An outage (a disc out, a share down) is no set of deleted files.
    const char* why = state.directoryMissing ? " not found: nothing deleted" : " holds no files: nothing deleted";
    noteArea(context, state, state.area.directory + why);
    state.directoryNoted = true;
  }
  if (context.settings.skipMissing) {
    noteArea(context, state, "Can't Find " + shown + ". Skipped");
    ++state.skippedCount;
    return true;
  }
  if (context.settings.deleteMissing && !outage) {
    noteArea(context, state, shown + " was deleted from list");
    ++state.deletedCount;
    return false;
  }
  ++state.offlineCount;
  if (findText(line, "OFFLINE") == 0) {
    noteArea(context, state, shown + " marked as \xAEOFFLINE\xAF");
    ++state.markedCount;
  }
  line = markEntry(line);
  return true;
}

}  // namespace ordeline
