#include "dos/directory_cache.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "host/host_path.h"
#include "dos/normal_form.h"
#include "text/ascii.h"
#include "text/sort_keys.h"

namespace ordeline {

namespace {

EntryKind kindOfType(EntryType type) {
  switch (type) {
    case EntryType::regular: return EntryKind::file;
    case EntryType::directory: return EntryKind::directory;
    case EntryType::unknown: case EntryType::link: return EntryKind::unknown;
    default: return EntryKind::other;
  }
}

// Where `name` is or would go among a directory's names.
std::size_t placeOf(const DirectoryNames& dir, std::string_view name) {
  // The keys narrow it down to the few names that begin with the same
  // eight bytes. A list is mostly looked up in the order of its names, as
  // a sorted list holds them: the search goes on from where the last one
  // ended, in a few steps that double. Further on, or in a list in no
  // order, a large directory's summary finds the few keys to search.
  constexpr std::size_t nearSteps = 32;
  constexpr std::size_t summaryStep = 16;
  constexpr std::size_t summaryFrom = 2048;
  std::uint64_t key = leadingKey(name);
  const std::vector<std::uint64_t>& keys = dir.keys;
  std::size_t count = keys.size();
  std::size_t from = 0;
  std::size_t to = count;
  std::size_t finger = dir.finger;
  bool near = false;
  if (finger < count && keys[finger] < key) {
    std::size_t step = 1;
    from = finger + 1;
    while (step <= nearSteps && finger + step < count && keys[finger + step] < key) {
      from = finger + step + 1;
      step *= 2;
    }
    near = step <= nearSteps;
    if (near) to = std::min(count, finger + step + 1);
  } else if (finger <= count && finger > 0 && keys[finger - 1] < key) {
    from = finger;
    to = finger;
    near = true;
  }
  if (!near && count >= summaryFrom) {
    std::vector<std::uint64_t>& summary = dir.summary;
    if (summary.empty()) {
      summary.resize((count + summaryStep - 1) / summaryStep);
      for (std::size_t j = 0; j < summary.size(); ++j) summary[j] = keys[j * summaryStep];
    }
    // keys[(b - 1) * step] < key <= keys[b * step]: the place lies between.
    std::size_t b = static_cast<std::size_t>(std::lower_bound(summary.begin(), summary.end(), key) - summary.begin());
    if (b > 0) from = std::max(from, (b - 1) * summaryStep + 1);
    if (b < summary.size()) to = std::min(to, b * summaryStep + 1);
  }
  std::size_t place = static_cast<std::size_t>(std::lower_bound(keys.begin() + static_cast<std::ptrdiff_t>(from),
                                                                keys.begin() + static_cast<std::ptrdiff_t>(to), key) -
                                               keys.begin());
  while (place < count && keys[place] == key && std::string_view(dir.names[place]) < name) ++place;
  dir.finger = place;
  return place;
}

// Its index, if there.
std::optional<std::size_t> indexOf(const DirectoryNames& dir, std::string_view name) {
  std::size_t place = placeOf(dir, name);
  if (place < dir.names.size() && dir.names[place] == name) return place;
  return std::nullopt;
}

}  // namespace

bool onlySearchable(const HostError& error) {
  return error.is(HostErrorKind::denied) || error.is(HostErrorKind::notPermitted);
}

DirectoryCache::DirectoryCache(DirectoryCache&& other) noexcept
    : entries_(std::move(other.entries_)),
      cachedNames_(std::exchange(other.cachedNames_, 0)),
      useClock_(other.useClock_),
      generation_(other.generation_),
      versions_(other.versions_),
      lastServed_(std::move(other.lastServed_)),
      lastServedNames_(std::exchange(other.lastServedNames_, nullptr)) {}

DirectoryCache& DirectoryCache::operator=(DirectoryCache&& other) noexcept {
  if (this != &other) {
    // The nodes move with the map, so the entry served last stays where it was.
    entries_ = std::move(other.entries_);
    cachedNames_ = std::exchange(other.cachedNames_, 0);
    useClock_ = other.useClock_;
    generation_ = other.generation_;
    versions_ = other.versions_;
    lastServed_ = std::move(other.lastServed_);
    lastServedNames_ = std::exchange(other.lastServedNames_, nullptr);
  }
  return *this;
}

DirectoryNames& DirectoryCache::cached(Disk& disk, const std::string& hostDir) {
  if (lastServedNames_ != nullptr && hostDir == lastServed_) {
    lastServedNames_->lastUse = ++useClock_;
    return *lastServedNames_;
  }
  auto found = entries_.find(hostDir);
  if (found != entries_.end()) {
    found->second.lastUse = ++useClock_;
    lastServed_ = hostDir;
    lastServedNames_ = &found->second;
    return found->second;
  }

  DirectoryNames entry;
  NameList names;  // as read
  std::vector<EntryType> types;
  std::vector<std::uint32_t> inodes;
  entry.error = disk.listDirectory(hostDir, [&](const ListedEntry& item) {
    names.add(item.name);
    types.push_back(item.type);
    inodes.push_back(static_cast<std::uint32_t>(item.inode));
  });
  // Byte order is the order wanted. It is found on indexes, so that the
  // names are copied only once.
  std::vector<std::string_view> read(names.size());
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < read.size(); ++i) {
    read[i] = names[i];
    bytes += read[i].size();
  }
  std::vector<std::uint32_t> order = byteOrder(read);
  entry.names.reserve(read.size(), bytes);
  entry.types.reserve(read.size());
  entry.inodes.reserve(read.size());
  entry.keys.reserve(read.size());
  // In byte order the names as read are taken all over their buffer: the
  // ones a few places on are asked of the memory ahead.
  constexpr std::size_t ahead = 8;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k + 2 * ahead < order.size()) __builtin_prefetch(&read[order[k + 2 * ahead]]);
    if (k + ahead < order.size()) __builtin_prefetch(read[order[k + ahead]].data());
    std::uint32_t i = order[k];
    entry.keys.push_back(leadingKey(read[i]));
    entry.names.add(read[i]);
    entry.types.push_back(types[i]);
    entry.inodes.push_back(inodes[i]);
    entry.anyLower = entry.anyLower || hasAsciiLower(read[i]);
  }
  entry.lastUse = ++useClock_;
  entry.version = ++versions_;
  cachedNames_ += entry.names.size() + 1;
  auto added = entries_.emplace(hostDir, std::move(entry)).first;
  trimCache(added->first);
  lastServed_ = hostDir;
  lastServedNames_ = &added->second;
  return added->second;
}

void DirectoryCache::forget(Entries::iterator entry) {
  ++generation_;
  if (&entry->second == lastServedNames_) lastServedNames_ = nullptr;
  cachedNames_ -= entry->second.names.size() + 1;
  entries_.erase(entry);
}

void DirectoryCache::trimCache(const std::string& keep) {
  // About a megabyte of names. The most recently used directories stay
  // whatever their size: an area's directory and the ones on the way to it
  // must not push each other out between two look-ups.
  constexpr std::size_t nameBudget = 8192;
  constexpr std::size_t keptRecent = 32;
  while (cachedNames_ > nameBudget && entries_.size() > keptRecent) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == keep) continue;
      if (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    if (oldest == entries_.end()) return;
    forget(oldest);
  }
}

EntryKind DirectoryCache::kindOf(const std::string& whole) const {
  // Paths that resolve gives are in normal form: the text splits at the last separator.
  std::optional<PathSplit> split = splitNormalPath(whole);
  if (!split) return EntryKind::unknown;
  std::string_view parent = split->directory;
  const DirectoryNames* dir = nullptr;
  if (lastServedNames_ != nullptr && parent == lastServed_) {
    dir = lastServedNames_;
  } else if (auto found = entries_.find(std::string(parent)); found != entries_.end()) {
    dir = &found->second;
  }
  if (dir == nullptr || dir->error) return EntryKind::unknown;
  std::optional<std::size_t> index = indexOf(*dir, split->name);
  if (!index) return EntryKind::unknown;
  return kindOfType(dir->types[*index]);
}

std::optional<std::string> DirectoryCache::lookUpWithKind(Disk& disk, const std::string& hostDir, std::string_view name,
                                                          EntryKind& kind) {
  kind = EntryKind::unknown;
  DirectoryNames& dir = cached(disk, hostDir);
  if (!dir.error) {
    if (std::optional<std::size_t> index = indexOf(dir, name)) {
      kind = kindOfType(dir.types[*index]);
      return std::string(name);
    }
  }
  std::optional<std::string> found = lookUp(disk, hostDir, name);
  if (found) kind = kindOf(joinedPath(hostDir, *found));
  return found;
}

std::optional<std::string> DirectoryCache::lookUp(Disk& disk, const std::string& hostDir, std::string_view name) {
  DirectoryNames& dir = cached(disk, hostDir);
  if (!dir.error) {
    if (indexOf(dir, name)) return std::string(name);
    if (!dir.anyLower) {
      // The one name that can equal it but for case is the upper-cased one.
      std::string upper = upperAscii(name);
      if (upper != name && indexOf(dir, upper)) return upper;
      return std::nullopt;
    }
    if (!dir.foldedBuilt) {
      dir.byFolded.clear();
      for (std::size_t i = 0; i < dir.names.size(); ++i) dir.byFolded.emplace(lowerAscii(dir.names[i]), dir.names[i]);
      dir.foldedBuilt = true;
    }
    auto match = dir.byFolded.find(lowerAscii(name));
    if (match != dir.byFolded.end()) return match->second;
    return std::nullopt;
  }
  // A directory that may be searched but not listed still opens names
  // given exactly.
  if (onlySearchable(dir.error) && !disk.linkStatus(joinedPath(hostDir, name)).error) {
    return std::string(name);
  }
  return std::nullopt;
}

DirectoryNames* DirectoryCache::changedParent(const HostPath& file) {
  auto parent = entries_.find(parentPath(file));
  if (parent == entries_.end()) return nullptr;
  parent->second.version = ++versions_;
  return parent->second.error ? nullptr : &parent->second;
}

void DirectoryCache::noteCreated(const HostPath& hostPath) {
  ++generation_;
  HostPath file = normalForm(hostPath);
  // Anything learnt about the path itself (say, that it was missing) is stale.
  if (auto stale = entries_.find(file); stale != entries_.end()) forget(stale);
  DirectoryNames* changed = changedParent(file);
  if (changed == nullptr) return;
  DirectoryNames& dir = *changed;
  std::string name = std::string(lastName(file));
  std::size_t place = placeOf(dir, name);
  if (place < dir.names.size() && dir.names[place] == name) return;
  // The program creates regular files only.
  auto at = static_cast<std::ptrdiff_t>(place);
  dir.types.insert(dir.types.begin() + at, EntryType::regular);
  dir.inodes.insert(dir.inodes.begin() + at, 0);
  dir.keys.insert(dir.keys.begin() + at, leadingKey(name));
  dir.summary.clear();
  dir.names.insert(place, name);
  ++cachedNames_;
  dir.anyLower = dir.anyLower || hasAsciiLower(name);
  dir.foldedBuilt = false;
  dir.byFolded.clear();
}

void DirectoryCache::noteRemoved(const HostPath& hostPath) {
  ++generation_;
  HostPath file = normalForm(hostPath);
  // The path itself and everything below it: the byte after the separator
  // ends the names that start with it.
  if (auto stale = entries_.find(file); stale != entries_.end()) forget(stale);
  for (auto below = entries_.lower_bound(file + hostSeparator),
            end = entries_.lower_bound(file + static_cast<char>(hostSeparator + 1));
       below != end;) {
    forget(below++);
  }
  DirectoryNames* changed = changedParent(file);
  if (changed == nullptr) return;
  DirectoryNames& dir = *changed;
  std::string name = std::string(lastName(file));
  std::optional<std::size_t> index = indexOf(dir, name);
  if (!index) return;
  auto at = static_cast<std::ptrdiff_t>(*index);
  dir.types.erase(dir.types.begin() + at);
  dir.inodes.erase(dir.inodes.begin() + at);
  dir.keys.erase(dir.keys.begin() + at);
  dir.summary.clear();
  dir.names.erase(*index);
  --cachedNames_;
  dir.foldedBuilt = false;
  dir.byFolded.clear();
}

void DirectoryCache::noteWritten(const HostPath& hostPath) {
  auto parent = entries_.find(parentPath(normalForm(hostPath)));
  if (parent != entries_.end()) parent->second.version = ++versions_;
}

bool DirectoryCache::isKnownMissing(const HostPath& hostPath) const {
  HostPath file = normalForm(hostPath);
  auto parent = entries_.find(parentPath(file));
  if (parent == entries_.end() || parent->second.error) return false;
  return !indexOf(parent->second, std::string(lastName(file)));
}

std::optional<std::uint64_t> DirectoryCache::versionOf(const HostPath& hostDir) const {
  auto found = entries_.find(normalForm(hostDir));
  if (found == entries_.end()) return std::nullopt;
  return found->second.version;
}

void NameList::insert(std::size_t at, std::string_view name) {
  std::size_t start = startOf(at);
  bytes_.insert(start, 1, '\0');
  bytes_.insert(start, name);
  ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint32_t>(start));
  for (std::size_t i = at; i < ends_.size(); ++i) ends_[i] += static_cast<std::uint32_t>(name.size() + 1);
}

void NameList::erase(std::size_t at) {
  std::size_t start = startOf(at);
  std::size_t length = ends_[at] - start;
  bytes_.erase(start, length);
  ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(at));
  for (std::size_t i = at; i < ends_.size(); ++i) ends_[i] -= static_cast<std::uint32_t>(length);
}

}  // namespace ordeline
