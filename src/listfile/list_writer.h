#pragma once

// Sorting and rewriting a list file under a fresh 12-line header.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "listfile/area_state.h"
#include "listfile/new_files.h"
#include "text/clock.h"
#include "dos/dos_path.h"
#include "report/list_diff.h"

namespace ordeline {

// "│" + blanks + text + blanks + "│", 78 characters wide.
std::string centredBoxLine(std::string_view text);
// A line longer than 78 loses the character just before its last one, once.
std::string fitTo78(std::string line);
// The number's last `width` characters, right-justified in blanks.
std::string rightJustify(std::int64_t number, std::size_t width);

// The header's rules and its "Last updated" line, shared with the new-files list.
std::string topBorder();
std::string boxRule();
std::string lastUpdatedLine(const ClockReading& now);
// What every "Last updated" line begins with, whatever its date and time.
std::string lastUpdatedLead();
std::string columnsTop();
std::string columnsHeading();
std::string columnsBottom();

std::vector<std::string> buildHeaderBlock(std::string_view boardName, std::string_view title, bool uploads,
                                          int entryCount, int offlineCount, std::int64_t byteTotal,
                                          const ClockReading& now);

// Slots 1 to entryCount in DOS order of their texts (dosOrderLess): by
// file name, ASCII case aside, then by the rest.
void sortEntries(AreaState& state);

// The lines that a ListEntry is written as: its entry line, then for each
// continuation text 33 blanks and the text; an empty text, or one that
// begins with "|", gets a "|" marker first, so that it reads back the same.
// With `continuationMarker`, each is 31 blanks, "|", a blank and the text
// (an empty text: 31 blanks and "|").
std::vector<std::string> entryLines(std::string_view entry, bool continuationMarker = false);

// How a list's rewrite ended. Unless written, the old list file stays whole.
enum class ListRewrite {
  written,
  changed,  // someone else changed the list since it was read (state.listStamp)
  failed,   // the new list could not be written
};

// Writes the header and every entry (as entryLines makes them) to a hidden
// temporary file beside the list file, handing the lines of new entries to
// the new-files list, and renames it over the list file. The list's stamp
// is looked at before the flush and again just before the rename. With
// `copy`, each line written is kept there too (for --diff).
ListRewrite writeListFile(DosPaths& paths, AreaState& state, const std::vector<std::string>& headerBlock,
                          NewFilesList& newFiles, bool continuationMarker, ListCopy* copy = nullptr);

}  // namespace ordeline
