#pragma once

// The new-files list NEWFILES.DAT: one boxed header, then for every area
// with new entries its title line and those entries.

#include <string>
#include <string_view>

#include "platform/dos_path.h"
#include "platform/text_file.h"

namespace ordeline {

struct NewFilesList {
  DosPaths* paths = nullptr;
  std::string fileName;  // reportDir + "NEWFILES.DAT"
  TextFile file;         // kept open from one area to the next
  std::string areaTitleLine;
  bool titleWritten = false;
};

NewFilesList makeNewFilesList(DosPaths& paths, const std::string& reportDir);

// Takes the area's title and opens the list for appending.
void beginArea(NewFilesList& list, std::string_view title);
// Whether an entry of the area in `directory` goes to the list.
bool isNew(NewFilesList& list, std::string_view entry, std::string_view directory);
// One line of a new entry, behind the area's title line.
void appendLine(NewFilesList& list, std::string_view line);
// Ends the output that stays open between areas.
void closeNewFiles(NewFilesList& list);

}  // namespace ordeline
