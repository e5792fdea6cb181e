#include "listfile/directory_compare.h"

#include <unordered_set>
#include <vector>

#include "platform/directory_lister.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "report/status_report.h"

namespace ordeline {

namespace {

struct ScannedFile {
  std::string name;
  std::string size;
  std::string date;
};

// An entry is found by its first 13 characters without trailing blanks.
std::string matchKey(std::string_view text) { return trimRight(leftText(text, 13)); }

}  // namespace

void compareDirectory(RunContext& context, AreaState& state) {
  const std::size_t cap = static_cast<std::size_t>(state.entryCount) + 50;
  std::vector<ScannedFile> scanned;
  ListingRequest request = allFilesCommand(state.area.directory);
  trap(state, [&] { runCommand(context.paths, context.country.dateOrder, request); });
  TextFile listing;
  trap(state, [&] { listing = openListing(context.paths); });
  trap(state, [&] {
    while (listing.isOpen() && scanned.size() < cap && !atEnd(listing)) {
      std::string line = readLine(listing);
      if (isFileLine(line)) scanned.push_back({dirFileName(line), dirSizeText(line), dirDateText(line)});
    }
  });
  trap(state, [&] { closeFile(listing); });

  std::unordered_set<std::string> listed;
  for (int j = 1; j <= state.entryCount; ++j) listed.insert(matchKey(state.entries[static_cast<std::size_t>(j)]));

  for (const ScannedFile& file : scanned) {
    std::string key = trimRight(file.name);
    if (listed.count(key) != 0) continue;
    std::string shownName = trim(file.name);
    trap(state, [&] { writeNote(context.report, shownName + " is not in listing"); });
    if (!context.options.addFromDirectory) continue;
    if (file.name.find(".LST") != std::string::npos) continue;
    std::string added = fitField(file.name, 13) + sizeField(trim(file.size)) + " " + dateField(trim(file.date));
    state.entries.push_back(added);
    ++state.entryCount;
    listed.insert(matchKey(added));
    trap(state, [&] { writeNote(context.report, shownName + " was added to listing"); });
  }
}

}  // namespace ordeline
