/*
 * Builds the entry text for an added file, falling back to the bare entry when descriptions are
 * off, reading fails or no lines come back.
 */
#include "listfile/described_entry.h"

#include <vector>

#include "listfile/area_state.h"
#include "archive/archive_description.h"
#include "text/failure.h"
#include "text/text.h"

namespace ordeline {

std::string describedEntry(AreaContext& context, std::string_view directory, std::string_view name,
                           std::string bareEntry) {
  if (!context.settings.addDescriptions) return bareEntry;
  std::vector<std::string> lines;
  try {
    lines = archiveDescription(context.paths.disk(), context.paths.findExisting(std::string(directory) + std::string(trimRightView(name))));
  } catch (const Failure&) {
    return bareEntry;
  }
  if (lines.empty()) return bareEntry;
  // Moved only after the last early return needs it. Lines "A" and "B" give the bare entry, two
  // blanks, "A", the separator, "B".
  std::string entry = std::move(bareEntry);
  entry += "  ";
  entry += lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    entry += continuationSeparator;
    entry += lines[i];
  }
  return entry;
}

}  // namespace ordeline
