#include "listfile/directory_compare.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <string_view>
#include <utility>
#include <vector>

#include "listfile/described_entry.h"
#include "platform/byte_order.h"
#include "platform/directory_lister.h"
#include "platform/failure.h"
#include "platform/file_stamp.h"
#include "platform/text.h"
#include "report/status_report.h"

namespace ordeline {

namespace {

struct ScannedFile {
  std::string name;
  std::string size;
  std::string date;
};

// A file name as DOS takes it, for matching entries with listed files:
// ASCII case and trailing points do not count. A name that reaches out of
// the directory gives nothing, so that it matches no file there.
std::optional<std::string> dosNameKey(std::string_view name) {
  if (name.find_first_of("\\/:") != std::string_view::npos || name.find("..") != std::string_view::npos) {
    return std::nullopt;
  }
  while (!name.empty() && name.back() == '.') name.remove_suffix(1);
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

// The key of the file an entry names: from its entry line only, never from
// its continuation texts.
std::optional<std::string> entryKey(std::string_view entry) {
  return dosNameKey(entryFileName(entry.substr(0, entry.find(continuationSeparator))));
}

// The names of the listed entries as DOS keys, in byte order, looked up
// once per listed file; files added meanwhile join a set of their own.
class ListedKeys {
 public:
  void addUnsorted(std::string key) { keys_.push_back(std::move(key)); }
  void sort() {
    std::vector<std::string> sorted;
    sorted.reserve(keys_.size());
    for (std::uint32_t i : byteOrder(keys_)) sorted.push_back(std::move(keys_[i]));
    keys_.swap(sorted);
  }
  void addLater(std::string key) { added_.insert(std::move(key)); }
  bool has(const std::string& key) const {
    return std::binary_search(keys_.begin(), keys_.end(), key) || added_.count(key) > 0;
  }

 private:
  std::vector<std::string> keys_;
  std::unordered_set<std::string> added_;
};

// A listed file's key. Listed names are 8.3 names, which never reach out
// of their directory.
std::string listedKey(std::string_view name) { return dosNameKey(trimRightView(name)).value_or(std::string(name)); }

bool isSameFile(const std::optional<FileStamp>& a, const std::optional<FileStamp>& b) {
  return a && b && a->device == b->device && a->inode == b->inode;
}

std::optional<FileStamp> stampOf(DosPaths& paths, std::string_view dosPath) {
  try {
    return fileStamp(paths.findExisting(dosPath));
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// The area's own files are no files of the area: its list file (whatever
// name it goes by there) and the current directory's listing file. Only a
// file of the list's size is looked at closer, so most cost nothing.
bool isOwnFile(RunContext& context, const AreaState& state, const std::string& key, std::string_view size) {
  const std::string& directory = state.area.directory;
  if (key == "_1.2") {
    return isSameFile(stampOf(context.paths, directory + key), stampOf(context.paths, "_1.2"));
  }
  if (!state.listStamp || size != std::to_string(state.listStamp->size)) return false;
  return isSameFile(stampOf(context.paths, directory + key), state.listStamp);
}

}  // namespace

void compareDirectory(RunContext& context, AreaState& state, ListingPrefetch* prefetch) {
  const std::size_t cap = static_cast<std::size_t>(state.entryCount) + 50;
  std::vector<ScannedFile> scanned;
  ListingRequest request = allFilesCommand(state.area.directory);
  Listing listing;
  trap(state, [&] { listing = runCommand(context.paths, context.country.dateOrder, request, prefetch); });
  std::string line;
  for (std::size_t i = 0, count = lineCount(listing); i < count && scanned.size() < cap; ++i) {
    lineAt(listing, i, line);
    if (!isFileLine(line)) continue;
    ScannedFile file{dirFileName(line), dirSizeText(line), dirDateText(line)};
    if (isOwnFile(context, state, listedKey(file.name), file.size)) continue;
    scanned.push_back(std::move(file));
  }

  ListedKeys listed;
  for (int j = 1; j <= state.entryCount; ++j) {
    if (std::optional<std::string> key = entryKey(state.entries[static_cast<std::size_t>(j)])) {
      listed.addUnsorted(std::move(*key));
    }
  }
  listed.sort();

  // A list that /A fills up to the limit would be left as too large by
  // every later run: it stops one short.
  const int addLimit = context.site.entryLimit - 1;
  for (const ScannedFile& file : scanned) {
    std::string key = listedKey(file.name);
    if (listed.has(key)) continue;
    std::string shownName = trim(file.name);
    trap(state, [&] { writeNote(context.report, shownName + " is not in listing"); });
    if (!context.options.addFromDirectory || state.entryCount >= addLimit) continue;
    if (file.name.find(".LST") != std::string::npos) continue;
    std::string added = fitField(file.name, 13) + sizeField(trim(file.size)) + " " + dateField(trim(file.date));
    // Its size counts at once, as the next run will count it: the header's
    // byte total then agrees with the files it lists.
    trap(state, [&] { state.byteTotal += entrySize(added); });
    added = describedEntry(context, state.area.directory, file.name, std::move(added));
    state.entries.push_back(std::move(added));
    ++state.entryCount;
    listed.addLater(std::move(key));
    trap(state, [&] { writeNote(context.report, shownName + " was added to listing"); });
  }
}

}  // namespace ordeline
