#include "listfile/directory_compare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "listfile/area_notes.h"
#include "listfile/described_entry.h"
#include "listfile/entry_start.h"
#include "listfile/entry_verifier.h"
#include "text/sort_keys.h"
#include "text/code_page.h"
#include "listing/list_directory.h"
#include "text/failure.h"
#include "dos/file_stamp.h"
#include "text/text.h"
#include "dos/replacement.h"

namespace ordeline {

namespace {

// A file name as DOS takes it, for matching entries with listed files:
// ASCII case and trailing points do not count. Listed names are 8.3 names
// of at most 12 bytes, so a longer name can match none and gets no key;
// nor does a name that reaches out of the directory, so that it matches no
// file there. Names hold no NUL (reading drops it): the zeros after a name
// end it.
struct NameKey {
  // The bytes as numbers, the first byte the highest: cheaper to make and
  // compare than bytes, in byte order, and sorted by radix on head(). In
  // 32-bit parts, so that a long list's keys take 12 bytes each.
  std::uint32_t high = 0;  // bytes 1 to 4
  std::uint32_t middle = 0;  // bytes 5 to 8
  std::uint32_t tail = 0;  // bytes 9 to 12

  std::uint64_t head() const { return (std::uint64_t{high} << 32) | middle; }
  void setHead(std::uint64_t value) {
    high = static_cast<std::uint32_t>(value >> 32);
    middle = static_cast<std::uint32_t>(value);
  }
  std::string text() const {
    std::string out;
    for (int i = 0; i < 12; ++i) {
      auto c = static_cast<char>(i < 8 ? head() >> (56 - 8 * i) : tail >> (24 - 8 * (i - 8)));
      if (c == '\0') break;
      out += c;
    }
    return out;
  }
  friend bool operator==(const NameKey& a, const NameKey& b) {
    return a.high == b.high && a.middle == b.middle && a.tail == b.tail;
  }
  friend bool operator<(const NameKey& a, const NameKey& b) {
    return a.head() != b.head() ? a.head() < b.head() : a.tail < b.tail;
  }
};

static_assert(sizeof(NameKey) == 12);

struct NameKeyHash {
  std::size_t operator()(const NameKey& key) const {
    return std::hash<std::uint64_t>{}(key.head() ^ (key.tail * 0x9E3779B97F4A7C15ull));
  }
};

// `name`, at most 12 bytes, as a key; its small letters made capitals
// when `foldCase`.
NameKey keyOf(std::string_view name, bool foldCase) {
  NameKey key;
  std::uint64_t head = leadingKey(name);
  for (std::size_t i = 8; i < name.size(); ++i) {
    key.tail |= std::uint32_t{static_cast<unsigned char>(name[i])} << (24 - 8 * (i - 8));
  }
  if (foldCase) {
    head = upperAsciiBytes(head);
    key.tail = static_cast<std::uint32_t>(upperAsciiBytes(key.tail));
  }
  key.setHead(head);
  return key;
}

// The name as it stands, when it fits a key.
std::optional<NameKey> plainKey(std::string_view name) {
  if (name.size() > 12) return std::nullopt;
  return keyOf(name, false);
}

std::optional<NameKey> dosNameKey(std::string_view name) {
  // Past 13 bytes a name is too long for a key even without a trailing
  // point, or ends in "..".
  if (name.size() > 13 || !staysInArea(name)) return std::nullopt;
  while (!name.empty() && name.back() == '.') name.remove_suffix(1);
  if (name.size() > 12) return std::nullopt;
  return keyOf(name, true);
}

// The key of the file an entry names: from its entry line only, never from
// its continuation texts.
std::optional<NameKey> entryKey(std::string_view entry) {
  // The name ends at the first blank or the end of the entry line; one
  // that does not end within 14 bytes is too long for a key.
  std::string_view head = entry.substr(0, 14);
  std::size_t end = 0;
  while (end < head.size() && head[end] != ' ' && head[end] != continuationSeparator) ++end;
  if (end == head.size() && entry.size() > head.size()) return std::nullopt;
  return dosNameKey(head.substr(0, end));
}

// The keys of the listed entries, sorted, looked up once per listed file;
// files added meanwhile join a set of their own.
class ListedKeys {
 public:
  explicit ListedKeys(const AreaState& state) {
    keys_.reserve(static_cast<std::size_t>(state.entryCount));
    for (int j = 1; j <= state.entryCount; ++j) {
      if (std::optional<NameKey> key = entryKey(entryAt(state.entries, static_cast<std::size_t>(j)))) {
        keys_.push_back(*key);
      }
    }
    sortByKeyThen(keys_, [](const NameKey& key) { return key.head(); }, std::less<NameKey>());
  }
  void addLater(const NameKey& key) { added_.insert(key); }
  bool has(const NameKey& key) {
    return isListed(key) || (!added_.empty() && added_.count(key) > 0);
  }

 private:
  // The listed files come in name order, as the keys mostly do: the search
  // goes on from where the last one ended, in steps that double, so that a
  // long list costs no search of the whole (and its cache misses) per file.
  bool isListed(const NameKey& key) {
    const std::size_t count = keys_.size();
    std::size_t low = 0;
    std::size_t high = std::min(count, finger_ + 1);
    if (finger_ < count && keys_[finger_] < key) {
      low = finger_ + 1;
      std::size_t step = 1;
      while (low + step <= count && keys_[low + step - 1] < key) {
        low += step;
        step *= 2;
      }
      high = std::min(count, low + step);
    } else if (finger_ >= count) {
      high = count;
    }
    auto found = std::lower_bound(keys_.begin() + static_cast<std::ptrdiff_t>(low),
                                  keys_.begin() + static_cast<std::ptrdiff_t>(high), key);
    finger_ = static_cast<std::size_t>(found - keys_.begin());
    return found != keys_.end() && *found == key;
  }

  std::vector<NameKey> keys_;
  std::size_t finger_ = 0;
  std::unordered_set<NameKey, NameKeyHash> added_;
};

// A listed file's key. Listed names are 8.3 names, which never reach out
// of their directory.
std::optional<NameKey> listedKey(std::string_view name) {
  // Upper-cased already, and 8.3: only the trailing blanks and point go.
  std::string_view bare = trimRightView(name);
  while (!bare.empty() && bare.back() == '.') bare.remove_suffix(1);
  return plainKey(bare);
}

bool isSameFile(const std::optional<FileStamp>& a, const std::optional<FileStamp>& b) {
  return a && b && a->device == b->device && a->inode == b->inode;
}

std::optional<FileStamp> stampOf(DosPaths& paths, std::string_view dosPath) {
  try {
    return fileStamp(paths.disk(), paths.findExisting(dosPath));
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// The area's own files are no files of the area: its list file (whatever
// name it goes by there) and the current directory's listing and lock
// files. Only a file of the list's size is looked at closer, so most cost
// nothing.
// `listSize` is the list's size as a listing shows it without commas.
bool isOwnFile(AreaContext& context, const AreaState& state, const NameKey& key, std::string_view size,
               std::string_view listSize) {
  if (key == keyOf("_1.2", false)) {
    return isSameFile(stampOf(context.paths, state.area.directory + key.text()), stampOf(context.paths, "_1.2"));
  }
  if (!lockFileName.empty() && key == keyOf(lockFileName, false)) {
    return isSameFile(stampOf(context.paths, state.area.directory + key.text()), stampOf(context.paths, lockFileName));
  }
  if (!state.listStamp || size != listSize) return false;
  return isSameFile(stampOf(context.paths, state.area.directory + key.text()), state.listStamp);
}

// A file of the area that no list entry can name, and why.
struct UnlistableFile {
  std::string name;
  std::string why;  // the rest of its note
};

// Their notes follow all others of the comparison, in byte order of the
// names: the order stays the same from night to night.
void noteUnlistable(AreaContext& context, AreaState& state, std::vector<UnlistableFile>& files) {
  std::sort(files.begin(), files.end(),
            [](const UnlistableFile& a, const UnlistableFile& b) { return a.name < b.name; });
  for (const UnlistableFile& file : files) noteArea(context, state, file.name + file.why);
}

// The listing's files that DOS cannot see for want of an 8.3 name join the
// unlistable ones: a sysop learns of "My Holiday Pictures.zip" only here.
// The list itself and a rewrite's temporary file are the program's own.
void addHostOnly(AreaContext& context, const AreaState& state, const Listing& listing,
                 std::vector<UnlistableFile>& unlistable) {
  for (const HostOnlyFile& file : listing.hostOnly) {
    if (isReplacementName(file.name)) continue;
    if (state.listStamp && file.size == static_cast<std::uint64_t>(state.listStamp->size)) {
      std::optional<FileStamp> stamp;
      try {
        stamp = fileStamp(context.paths.disk(), joinedPath(context.paths.findExisting(state.area.directory), file.name));
      } catch (const Failure&) {
        // Without a stamp it is not the list: it is noted.
      }
      if (isSameFile(stamp, state.listStamp)) continue;
    }
    unlistable.push_back({hostNameAsCp437(file.name), " has no DOS name: not listed"});
  }
}

// Line `i` of the directory's listing: a file of the area that no entry
// names is noted and, with /A, added.
// A file whose name cannot begin an entry line is never matched nor added:
// reading would drop its entry, and /A add it again, night after night.
// `line`, `name` and `size` are room used again from line to line.
void compareListedFile(AreaContext& context, AreaState& state, ListedKeys& listed, const Listing& listing,
                       std::size_t i, std::string& line, std::string& name, std::string& size,
                       std::string_view listSize, std::vector<UnlistableFile>& unlistable) {
  if (!fileLineFields(listing, i, line, name, size)) return;
  std::optional<NameKey> key = listedKey(name);
  if (key && isOwnFile(context, state, *key, size, listSize)) return;
  if (!name.empty() && !inEntryStartSet(static_cast<unsigned char>(name.front()))) {
    unlistable.push_back({trim(name), " cannot begin a list entry: not listed"});
    return;
  }
  if (key && listed.has(*key)) return;
  std::string shownName = trim(name);
  noteArea(context, state, shownName + " is not in listing");
  // A list that /A fills up to the limit would be left as too large by
  // every later run: it stops one short.
  if (!context.settings.addFromDirectory || state.entryCount >= context.settings.entryLimit - 1) return;
  if (name.find(".LST") != std::string::npos) return;
  lineAt(listing, i, line);
  std::string added = fitField(name, 13) + sizeField(trim(size)) + " " + dateField(trim(dirDateText(line)));
  // Its size counts at once, as the next run will count it: the header's
  // byte total then agrees with the files it lists.
  trap([&] { state.byteTotal += entrySize(added); });
  added = describedEntry(context, state.area.directory, name, std::move(added));
  addEntry(state.entries, added);
  ++state.entryCount;
  if (key) listed.addLater(*key);
  noteArea(context, state, shownName + " was added to listing");
  ++state.addedCount;
}

}  // namespace

void compareDirectory(AreaContext& context, AreaState& state, DirectoryGathering* gathering) {
  ListingRequest request = allFilesCommand(state.area.directory);
  Listing listing;
  trap([&] { listing = listDirectory(context.paths, context.settings.dateOrder, request, gathering); });
  ListedKeys listed(state);
  const std::string listSize = state.listStamp ? std::to_string(state.listStamp->size) : std::string();
  std::string line, name, size;
  std::vector<UnlistableFile> unlistable;
  // Every file of the directory: each night's report names all the files
  // that no entry lists.
  for (std::size_t i = 0, count = lineCount(listing); i < count; ++i) {
    compareListedFile(context, state, listed, listing, i, line, name, size, listSize, unlistable);
  }
  addHostOnly(context, state, listing, unlistable);
  noteUnlistable(context, state, unlistable);
}

}  // namespace ordeline
