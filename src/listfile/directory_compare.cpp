#include "listfile/directory_compare.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/directory_lister.h"
#include "platform/text.h"
#include "report/status_report.h"

namespace ordeline {

namespace {

struct ScannedFile {
  std::string name;
  std::string size;
  std::string date;
};

// An entry is found by its first 13 characters without trailing blanks.
std::string_view matchKey(std::string_view text) { return trimRightView(text.substr(0, 13)); }

// The keys of the listed entries, in byte order. They are views into the
// entries, which must neither move nor change while the keys are in use.
class ListedKeys {
 public:
  void add(std::string_view key) { keys_.insert(std::lower_bound(keys_.begin(), keys_.end(), key), key); }
  void addUnsorted(std::string_view key) { keys_.push_back(key); }
  void sort() {
    std::vector<std::string_view> sorted;
    sorted.reserve(keys_.size());
    for (std::uint32_t i : byteOrder(keys_)) sorted.push_back(keys_[i]);
    keys_.swap(sorted);
  }
  bool has(std::string_view key) const { return std::binary_search(keys_.begin(), keys_.end(), key); }

 private:
  std::vector<std::string_view> keys_;
};

}  // namespace

void compareDirectory(RunContext& context, AreaState& state, ListingPrefetch* prefetch) {
  const std::size_t cap = static_cast<std::size_t>(state.entryCount) + 50;
  std::vector<ScannedFile> scanned;
  ListingRequest request = allFilesCommand(state.area.directory);
  Listing listing;
  trap(state, [&] { listing = runCommand(context.paths, context.country.dateOrder, request, prefetch); });
  for (std::size_t i = 0; i < listing.lines.size() && scanned.size() < cap; ++i) {
    const std::string& line = listing.lines[i];
    if (isFileLine(line)) scanned.push_back({dirFileName(line), dirSizeText(line), dirDateText(line)});
  }

  // Room for every file that may be added, so that the keys stay valid.
  state.entries.reserve(state.entries.size() + scanned.size());
  ListedKeys listed;
  for (int j = 1; j <= state.entryCount; ++j) listed.addUnsorted(matchKey(state.entries[static_cast<std::size_t>(j)]));
  listed.sort();

  for (const ScannedFile& file : scanned) {
    if (listed.has(trimRightView(file.name))) continue;
    std::string shownName = trim(file.name);
    trap(state, [&] { writeNote(context.report, shownName + " is not in listing"); });
    if (!context.options.addFromDirectory) continue;
    if (file.name.find(".LST") != std::string::npos) continue;
    std::string added = fitField(file.name, 13) + sizeField(trim(file.size)) + " " + dateField(trim(file.date));
    state.entries.push_back(std::move(added));
    ++state.entryCount;
    listed.add(matchKey(state.entries.back()));
    trap(state, [&] { writeNote(context.report, shownName + " was added to listing"); });
  }
}

}  // namespace ordeline
