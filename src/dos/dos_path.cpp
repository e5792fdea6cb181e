#include "dos/dos_path.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "text/sort_keys.h"
#include "text/failure.h"
#include "text/ascii.h"

namespace ordeline {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// find_last_of("\\/") without a search of the set for every byte.
std::size_t lastSeparator(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (isSeparator(path[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

// Bytes that no DOS name may hold, and those that no 8.3 name may hold
// besides (a blank, a backslash, a colon), looked up in one step: every
// name of every listed directory is tested.
constexpr unsigned char invalidInName = 1;
constexpr unsigned char invalidInShortName = 2;

constexpr std::array<unsigned char, 256> nameByteClasses() {
  std::array<unsigned char, 256> classes{};
  for (int c = 0; c < 0x20; ++c) classes[c] = invalidInName | invalidInShortName;
  for (char c : std::string_view("*?\"<>|+=;,[]")) {
    classes[static_cast<unsigned char>(c)] = invalidInName | invalidInShortName;
  }
  for (char c : std::string_view(" \\:")) classes[static_cast<unsigned char>(c)] = invalidInShortName;
  return classes;
}

constexpr std::array<unsigned char, 256> nameBytes = nameByteClasses();

bool isInvalidByte(unsigned char c) { return (nameBytes[c] & invalidInName) != 0; }

std::string folded(std::string_view name) { return lowerAscii(name); }

// Absolute, lexically normal, without a trailing separator: the one form in
// which host paths are compared and cached.
// Whether a path is in normal form already, as every path that resolve
// gives is: absolute, no empty, "." or ".." component, no final separator.
bool isNormalForm(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() == 1) return true;
  if (path.back() == '/') return false;
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

HostPath normalForm(const HostPath& hostPath) {
  if (isNormalForm(hostPath)) return hostPath;
  if (isAbsolutePath(hostPath)) return normalPath(hostPath);
  CurrentDirectory current = currentDirectory();
  return current.error ? HostPath() : normalPath(joinedPath(current.path, hostPath));
}

HostPath canonicalOr(const HostPath& p) {
  std::optional<HostPath> canonical = resolvedPath(p);
  return canonical ? normalForm(*canonical) : p;
}

// A host directory (in normal form, so "/" is the only one ending in a
// separator) and a name in it.
std::string joined(const std::string& hostDir, std::string_view name) {
  std::string path = hostDir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

DosPaths::EntryKind kindOfType(EntryType type) {
  switch (type) {
    case EntryType::regular: return DosPaths::EntryKind::file;
    case EntryType::directory: return DosPaths::EntryKind::directory;
    case EntryType::unknown: case EntryType::link: return DosPaths::EntryKind::unknown;
    default: return DosPaths::EntryKind::other;
  }
}

// A directory that may be searched but not listed: names given exactly still open.
bool onlySearchable(const HostError& error) {
  return error.is(HostErrorKind::denied) || error.is(HostErrorKind::notPermitted);
}

#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
std::string inQuotes(std::string_view name) { return "\"" + std::string(name) + "\""; }
#pragma GCC diagnostic pop

// A path that leads nowhere: no drive, a name DOS cannot hold, or a
// folder or file that is not there.
[[noreturn]] void fail(std::string_view dosPath, const std::string& why) {
  throw Failure(std::string(dosPath) + ": " + why, Failure::Kind::notFound, why);
}

std::string directoryTrouble(std::string_view name, const HostError& error) {
  switch (error.kind) {
    case HostErrorKind::notDirectory: return inQuotes(name) + " is not a directory";
    case HostErrorKind::missing: return "no such directory " + inQuotes(name);
    case HostErrorKind::denied: case HostErrorKind::notPermitted: return "access to directory " + inQuotes(name) + " denied";
    default: return "cannot read directory " + inQuotes(name) + ": " + hostMessage(error);
  }
}

}  // namespace

DosPaths::DosPaths(DriveMap drives, HostPath currentDir, std::set<char> drivesOut, Disk disk)
    : disk_(std::move(disk)), readsEveryFile_(disk_.privileged()) {
  for (char letter : drivesOut) drivesOut_.insert(asciiUpper(letter));
  for (auto& [letter, dir] : drives) {
    char key = asciiUpper(letter);
    if (drivesOut_.count(key) != 0) continue;
    drives_[key] = normalForm(dir);
    canonicalDrives_[key] = canonicalOr(drives_[key]);
  }
  currentDir_ = normalForm(currentDir);

  std::vector<HostPath> board = {currentDir_};
  for (const auto& [letter, dir] : drives_) board.push_back(dir);
  board_ = std::make_shared<BoardRoots>(board, disk_);

  // A home outside every drive is the root of the paths that start at it:
  // neither a rooted path nor ".." reaches the host's directories above it.
  currentRoot_ = currentDir_;
  currentStart_ = currentDir_;
  currentDepth_ = 0;
  if (std::optional<char> drive = driveOf(currentDir_)) {
    currentDrive_ = *drive;
    const HostPath& root = drives_.at(*drive);
    currentRoot_ = root;
    if (liesWithin(currentDir_, root)) {
      currentDepth_ = depthOf(currentDir_) - depthOf(root);
    } else {
      // Reached through a link: walk the canonical remainder from the drive
      // as mapped, so that returned paths keep the mapped form.
      HostPath canonical = canonicalOr(currentDir_);
      std::string_view rest = pathBelow(canonical, canonicalDrives_.at(*drive));
      currentStart_ = root;
      currentDepth_ = 0;
      while (!rest.empty()) {
        std::size_t end = rest.find(hostSeparator);
        currentStart_ = joinedPath(currentStart_, rest.substr(0, end));
        ++currentDepth_;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
      }
    }
  }
}

std::optional<char> DosPaths::driveOf(const HostPath& hostPath) const {
  HostPath lexical = normalForm(hostPath);
  auto known = drivesOf_.find(lexical);
  if (known != drivesOf_.end()) return known->second;
  HostPath canonical = canonicalOr(lexical);
  std::optional<char> best;
  std::size_t bestDepth = 0;
  for (const auto& [letter, dir] : drives_) {
    const HostPath& canonicalDir = canonicalDrives_.at(letter);
    if (!liesWithin(lexical, dir) && !liesWithin(canonical, canonicalDir)) continue;
    std::size_t depth = depthOf(canonicalDir);
    if (!best || depth > bestDepth) {
      best = letter;
      bestDepth = depth;
    }
  }
  drivesOf_.emplace(lexical, best);
  return best;
}

std::uint64_t DosPaths::freeBytesOf(const HostPath& hostDir) {
  HostPath dir = normalForm(hostDir);
  auto known = freeBytes_.find(dir);
  if (known != freeBytes_.end()) return known->second;
  std::uint64_t bytes = disk_.freeBytes(dir);
  freeBytes_.emplace(dir, bytes);
  return bytes;
}

char DosPaths::currentDrive() const { return currentDrive_; }

std::size_t DosPaths::placeOf(const DirectoryNames& dir, std::string_view name) {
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

std::optional<std::size_t> DosPaths::indexOf(const DirectoryNames& dir, std::string_view name) {
  std::size_t place = placeOf(dir, name);
  if (place < dir.names.size() && dir.names[place] == name) return place;
  return std::nullopt;
}

DosPaths::DirectoryNames& DosPaths::cached(const std::string& hostDir) {
  if (hasLastServed() && hostDir == lastServed_) {
    lastServedNames_->lastUse = ++useClock_;
    return *lastServedNames_;
  }
  auto found = cache_.find(hostDir);
  if (found != cache_.end()) {
    found->second.lastUse = ++useClock_;
    lastServed_ = hostDir;
    lastServedNames_ = &found->second;
    lastServedBy_ = this;
    return found->second;
  }

  DirectoryNames entry;
  NameList names;  // as read
  std::vector<EntryType> types;
  std::vector<std::uint32_t> inodes;
  entry.error = disk_.listDirectory(hostDir, [&](const ListedEntry& item) {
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
  auto added = cache_.emplace(hostDir, std::move(entry)).first;
  trimCache(added->first);
  lastServed_ = hostDir;
  lastServedNames_ = &added->second;
  lastServedBy_ = this;
  return added->second;
}

void DosPaths::forget(std::map<std::string, DirectoryNames>::iterator entry) {
  ++generation_;
  if (&entry->second == lastServedNames_) lastServedNames_ = nullptr;
  cachedNames_ -= entry->second.names.size() + 1;
  cache_.erase(entry);
}

void DosPaths::trimCache(const std::string& keep) {
  // About a megabyte of names. The most recently used directories stay
  // whatever their size: an area's directory and the ones on the way to it
  // must not push each other out between two look-ups.
  constexpr std::size_t nameBudget = 8192;
  constexpr std::size_t keptRecent = 32;
  while (cachedNames_ > nameBudget && cache_.size() > keptRecent) {
    auto oldest = cache_.end();
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
      if (it->first == keep) continue;
      if (oldest == cache_.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    if (oldest == cache_.end()) return;
    forget(oldest);
  }
}

DosPaths::EntryKind DosPaths::kindOf(const HostPath& hostPath) const { return kindOfText(hostPath); }

bool DosPaths::inLastDirectory(std::string_view directory) const {
  return lastDirectory_ && lastDirectory_->generation == generation_ && directory == lastDirectory_->dosPath;
}

std::optional<std::string> DosPaths::findInLastDirectory(std::string_view part, EntryKind& kind, bool wantHostPath) {
  std::optional<std::string_view> name = dosNameView(part);
  if (!name) return std::nullopt;
  std::optional<std::string> entry = lookUpWithKind(lastDirectory_->hostDir, *name, kind);
  if (!entry) return std::nullopt;
  if (!wantHostPath && kind != EntryKind::unknown) return std::string();
  return joined(lastDirectory_->hostDir, *entry);
}

std::optional<std::string> DosPaths::findEntry(std::string_view dosPath, EntryKind& kind, bool wantHostPath) {
  // A name in the directory of the last path, as resolve finds it, but
  // without the exception for a missing one: files gone from their area
  // are common here.
  std::size_t cut = lastSeparator(dosPath);
  std::string_view part = cut == std::string_view::npos ? std::string_view() : dosPath.substr(cut + 1);
  if (!part.empty() && part != "." && part != ".." && inLastDirectory(dosPath.substr(0, cut + 1))) {
    return findInLastDirectory(part, kind, wantHostPath);
  }
  std::string ignored;
  std::optional<std::string> found = resolve(dosPath, false, ignored);
  if (found) kind = kindOfText(*found);
  return found;
}

std::optional<std::string> DosPaths::findEntryIn(std::string_view directory, std::string_view name, EntryKind& kind,
                                                 bool wantHostPath) {
  bool plainName = !name.empty() && name != "." && name != ".." && lastSeparator(name) == std::string_view::npos;
  if (plainName && !directory.empty() && isSeparator(directory.back()) && inLastDirectory(directory)) {
    return findInLastDirectory(name, kind, wantHostPath);
  }
  std::string whole(directory);
  whole += name;
  return findEntry(whole, kind, wantHostPath);
}

DosPaths::EntryKind DosPaths::kindOfText(const std::string& whole) const {
  // Paths that resolve gives are in normal form: the text splits at the last '/'.
  std::size_t cut = whole.rfind('/');
  if (cut == std::string::npos || cut + 1 == whole.size()) return EntryKind::unknown;
  std::string_view parent = cut == 0 ? std::string_view("/") : std::string_view(whole).substr(0, cut);
  const DirectoryNames* dir = nullptr;
  if (hasLastServed() && parent == lastServed_) {
    dir = lastServedNames_;
  } else if (auto found = cache_.find(std::string(parent)); found != cache_.end()) {
    dir = &found->second;
  }
  if (dir == nullptr || dir->error) return EntryKind::unknown;
  std::optional<std::size_t> index = indexOf(*dir, std::string_view(whole).substr(cut + 1));
  if (!index) return EntryKind::unknown;
  return kindOfType(dir->types[*index]);
}

std::optional<std::string> DosPaths::lookUpWithKind(const std::string& hostDir, std::string_view name,
                                                    EntryKind& kind) {
  kind = EntryKind::unknown;
  DirectoryNames& dir = cached(hostDir);
  if (!dir.error) {
    if (std::optional<std::size_t> index = indexOf(dir, name)) {
      kind = kindOfType(dir.types[*index]);
      return std::string(name);
    }
  }
  std::optional<std::string> found = lookUp(hostDir, name);
  if (found) kind = kindOfText(joined(hostDir, *found));
  return found;
}

std::optional<std::string> DosPaths::lookUp(const std::string& hostDir, std::string_view name) {
  DirectoryNames& dir = cached(hostDir);
  if (!dir.error) {
    if (indexOf(dir, name)) return std::string(name);
    if (!dir.anyLower) {
      // The one name that can equal it but for case is the upper-cased one.
      std::string upper(name);
      for (char& c : upper) c = asciiUpper(c);
      if (upper != name && indexOf(dir, upper)) return upper;
      return std::nullopt;
    }
    if (!dir.foldedBuilt) {
      dir.byFolded.clear();
      for (std::size_t i = 0; i < dir.names.size(); ++i) dir.byFolded.emplace(folded(dir.names[i]), dir.names[i]);
      dir.foldedBuilt = true;
    }
    auto match = dir.byFolded.find(folded(name));
    if (match != dir.byFolded.end()) return match->second;
    return std::nullopt;
  }
  // A directory that may be searched but not listed still opens names
  // given exactly.
  if (onlySearchable(dir.error) && !disk_.linkStatus(joined(hostDir, name)).error) {
    return std::string(name);
  }
  return std::nullopt;
}

std::optional<std::string> DosPaths::resolve(std::string_view dosPath, bool forCreating, std::string& why) {
  std::string_view rest = dosPath;
  // A plain string: every entry check resolves a path, and HostPath would
  // split the whole of it into components again at each step.
  std::string current;
  std::size_t depth = 0;
  if (rest.size() >= 2 && rest[1] == ':' && isAsciiLetter(rest[0])) {
    char letter = asciiUpper(rest[0]);
    auto drive = drives_.find(letter);
    if (drive == drives_.end()) {
      why = std::string("drive ") + letter + (drivesOut_.count(letter) != 0 ? ": is out" : ": is not mapped");
      return std::nullopt;
    }
    current = drive->second;
    rest.remove_prefix(2);
  } else if (!rest.empty() && isSeparator(rest.front())) {
    current = currentRoot_;
  } else {
    current = currentStart_;
    depth = currentDepth_;
  }

  // The same directory as the last path: only the last name is looked up.
  std::size_t cut = lastSeparator(dosPath);
  bool reusable = cut != std::string_view::npos && cut + 1 < dosPath.size();
  if (reusable && lastDirectory_ && lastDirectory_->generation == generation_ &&
      dosPath.substr(0, cut + 1) == lastDirectory_->dosPath) {
    current = lastDirectory_->hostDir;
    depth = lastDirectory_->depth;
    rest = dosPath.substr(cut + 1);
    reusable = false;
  }

  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    auto end = std::find_if(rest.begin(), rest.end(), isSeparator);
    std::size_t length = static_cast<std::size_t>(end - rest.begin());
    if (length > 0) parts.push_back(rest.substr(0, length));
    rest.remove_prefix(length < rest.size() ? length + 1 : length);
  }
  // "C:\FILES\" names a directory: then even the last name must be one.
  bool endsInSeparator = !dosPath.empty() && isSeparator(dosPath.back());

  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    bool last = i + 1 == parts.size() && !endsInSeparator;
    if (last && reusable) lastDirectory_ = LastDirectory{std::string(dosPath.substr(0, cut + 1)), current, depth, generation_};
    if (part == ".") continue;
    if (part == "..") {
      if (depth > 0) {
        current.erase(std::max<std::size_t>(current.rfind('/'), 1));
        --depth;
      }
      continue;
    }
    std::optional<std::string> name = dosName(part);
    if (!name) {
      why = "invalid name " + inQuotes(part);
      return std::nullopt;
    }

    std::optional<std::string> found = lookUp(current, *name);
    if (!found) {
      HostError error = cached(current).error;
      if (error && !onlySearchable(error)) {
        why = directoryTrouble(current.substr(current.rfind('/') + 1), error);
      } else if (forCreating && last) {
        return joined(current, *name);
      } else {
        why = last ? "no such file" : "no such directory " + inQuotes(*name);
      }
      return std::nullopt;
    }
    current = joined(current, *found);
    ++depth;
    if (!last) {
      HostError error = cached(current).error;
      if (error && !onlySearchable(error)) {
        why = directoryTrouble(*found, error);
        return std::nullopt;
      }
    }
  }
  return current;
}

HostPath DosPaths::findExisting(std::string_view dosPath) {
  std::string why;
  std::optional<std::string> found = resolve(dosPath, false, why);
  if (!found) fail(dosPath, why);
  return HostPath(std::move(*found));
}

HostPath DosPaths::findForCreating(std::string_view dosPath) {
  std::string why;
  std::optional<std::string> found = resolve(dosPath, true, why);
  if (!found) fail(dosPath, why);
  return HostPath(std::move(*found));
}

const std::vector<std::uint32_t>& DosPaths::inodesIn(const HostPath& hostDir) {
  return cached(normalForm(hostDir)).inodes;
}

const NameList& DosPaths::namesIn(const HostPath& hostDir) {
  return cached(normalForm(hostDir)).names;
}

void DosPaths::noteCreated(const HostPath& hostPath) {
  ++generation_;
  HostPath file = normalForm(hostPath);
  // Anything learnt about the path itself (say, that it was missing) is stale.
  if (auto stale = cache_.find(file); stale != cache_.end()) forget(stale);
  auto parent = cache_.find(parentPath(file));
  if (parent == cache_.end()) return;
  parent->second.version = ++versions_;
  if (parent->second.error) return;
  DirectoryNames& dir = parent->second;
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

void DosPaths::noteRemoved(const HostPath& hostPath) {
  ++generation_;
  HostPath file = normalForm(hostPath);
  // The path itself and everything below it ('0' follows '/').
  if (auto stale = cache_.find(file); stale != cache_.end()) forget(stale);
  for (auto below = cache_.lower_bound(file + "/"), end = cache_.lower_bound(file + "0");
       below != end;) {
    forget(below++);
  }
  auto parent = cache_.find(parentPath(file));
  if (parent == cache_.end()) return;
  parent->second.version = ++versions_;
  if (parent->second.error) return;
  DirectoryNames& dir = parent->second;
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

void DosPaths::noteWritten(const HostPath& hostPath) {
  auto parent = cache_.find(parentPath(normalForm(hostPath)));
  if (parent != cache_.end()) parent->second.version = ++versions_;
}

bool DosPaths::isKnownMissing(const HostPath& hostPath) const {
  HostPath file = normalForm(hostPath);
  auto parent = cache_.find(parentPath(file));
  if (parent == cache_.end() || parent->second.error) return false;
  return !indexOf(parent->second, std::string(lastName(file)));
}

std::optional<std::uint64_t> DosPaths::versionOf(const HostPath& hostDir) const {
  auto found = cache_.find(normalForm(hostDir));
  if (found == cache_.end()) return std::nullopt;
  return found->second.version;
}

void DosPaths::noteOpened(const HostPath& hostPath) { open_.insert(normalForm(hostPath)); }

void DosPaths::noteClosed(const HostPath& hostPath) {
  auto it = open_.find(normalForm(hostPath));
  if (it != open_.end()) open_.erase(it);
}

bool DosPaths::isOpen(const HostPath& hostPath) const { return open_.count(normalForm(hostPath)) > 0; }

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

std::optional<std::string> dosName(std::string_view component) {
  std::optional<std::string_view> name = dosNameView(component);
  if (!name) return std::nullopt;
  return std::string(*name);
}

std::optional<std::string_view> dosNameView(std::string_view component) {
  std::size_t end = component.size();
  while (end > 0 && (component[end - 1] == '.' || component[end - 1] == ' ')) --end;
  if (end == 0) return std::nullopt;
  for (std::size_t i = 0; i < end; ++i) {
    if (isInvalidByte(static_cast<unsigned char>(component[i]))) return std::nullopt;
  }
  return component.substr(0, end);
}

bool isShortName(std::string_view name) {
  std::size_t point = name.find('.');
  std::string_view base = name.substr(0, point);
  std::string_view extension = point == std::string_view::npos ? std::string_view() : name.substr(point + 1);
  if (base.empty() || base.size() > 8) return false;
  if (point != std::string_view::npos && (extension.empty() || extension.size() > 3)) return false;
  for (char c : base) {
    if ((nameBytes[static_cast<unsigned char>(c)] & invalidInShortName) != 0) return false;
  }
  for (char c : extension) {
    if ((nameBytes[static_cast<unsigned char>(c)] & invalidInShortName) != 0 || c == '.') return false;
  }
  return true;
}

std::optional<std::string> hostPathFor(DosPaths& paths, std::string_view dosPath) {
  // The drive and the leading separators first: the root or the directory
  // that the names start from.
  std::size_t start = dosPath.size() >= 2 && dosPath[1] == ':' ? 2 : 0;
  while (start < dosPath.size() && isSeparator(dosPath[start])) ++start;
  std::string host;
  try {
    host = paths.findExisting(dosPath.substr(0, start));
  } catch (const Failure&) {
    return std::nullopt;
  }
  bool resolving = true;
  for (std::size_t at = start; at < dosPath.size();) {
    std::size_t stop = at;
    while (stop < dosPath.size() && !isSeparator(dosPath[stop])) ++stop;
    std::string_view name = dosPath.substr(at, stop - at);
    at = stop + 1;
    if (name.empty()) continue;
    if (resolving) {
      try {
        host = paths.findForCreating(dosPath.substr(0, stop));
        continue;
      } catch (const Failure&) {
        resolving = false;
      }
    }
    host = joined(host, name);
  }
  return host;
}

}  // namespace ordeline
