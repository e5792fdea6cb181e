#pragma once

// DOS paths on the host: drives from the settings, both separators, ".."
// clamped at a drive's root (or at the home, for a path that starts at a
// home outside every drive), trailing points and blanks dropped, invalid
// names refused, and an exact-then-case-insensitive lookup through a
// directory cache that lives for the run.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/board_root.h"
#include "host/disk.h"

namespace ordeline {

// Names held back to back, each ended by a NUL and found by where it ends:
// a directory of a hundred thousand files costs its names' bytes and five
// bytes a name, and a name is handed to the host as it stands.
class NameList {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    std::size_t start = startOf(i);
    return std::string_view(bytes_).substr(start, ends_[i] - start - 1);
  }
  // Asks the memory for where name `i` lies, ahead of reading it.
  void prefetch(std::size_t i) const {
    __builtin_prefetch(ends_.data() + i);
    if (i > 0) __builtin_prefetch(ends_.data() + i - 1);
  }
  // The name with its NUL, for the host's calls.
  const char* cString(std::size_t i) const { return bytes_.data() + startOf(i); }
  void reserve(std::size_t names, std::size_t bytes) {
    ends_.reserve(names);
    bytes_.reserve(bytes + names);
  }
  void add(std::string_view name) {
    bytes_ += name;
    bytes_ += '\0';
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  }
  void insert(std::size_t at, std::string_view name);
  void erase(std::size_t at);
  std::vector<std::string> all() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < size(); ++i) names.emplace_back((*this)[i]);
    return names;
  }

 private:
  std::size_t startOf(std::size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }
  std::string bytes_;
  std::vector<std::uint32_t> ends_;
};

// Upper-case drive letter -> host directory (absolute, existing).
using DriveMap = std::map<char, HostPath>;

class DosPaths {
 public:
  // `drivesOut`: drives whose directory was not there when the run started.
  // They stay out for the run, failing every open as an unmapped drive does,
  // and their directories are never looked at again.
  // Every look at the host's files goes to `disk`.
  DosPaths(DriveMap drives, HostPath currentDir, std::set<char> drivesOut = {}, Disk disk = posixDisk());

  // The host path of the existing file or directory that a DOS path names.
  // Throws Failure for an unmapped drive, an invalid name or a missing one;
  // its message is the DOS path, a colon and the reason, so that callers can
  // put their verb in front ("cannot open " + what()).
  HostPath findExisting(std::string_view dosPath);

  // The host path at which a file of that DOS path is created or opened for
  // writing: the existing entry when there is one, otherwise the name as
  // written in its (existing) directory. Throws Failure otherwise.
  HostPath findForCreating(std::string_view dosPath);

  // The program's own creations and deletions keep the cache true.
  void noteCreated(const HostPath& hostPath);
  void noteRemoved(const HostPath& hostPath);
  // The program wrote to a file (its size or time may have changed).
  void noteWritten(const HostPath& hostPath);
  // Whether the directory cache knows that a host path names nothing: its
  // directory is cached, was read, and holds no such name.
  bool isKnownMissing(const HostPath& hostPath) const;
  // A number that changes whenever the program creates, deletes or writes
  // a file in the cached directory, or reads the directory afresh; nothing
  // when the directory is not cached.
  std::optional<std::uint64_t> versionOf(const HostPath& hostDir) const;

  // The names in a host directory, in byte order (cached, see below).
  // Empty when it cannot be read. Valid until the next look-up.
  const NameList& namesIn(const HostPath& hostDir);
  // The low 32 bits of their inode numbers, name by name (0 for a name the
  // program created): stat-ing a directory's files in this order walks the
  // file system's inode tables in order.
  const std::vector<std::uint32_t>& inodesIn(const HostPath& hostDir);

  // What the cached reading of its directory says a host path is, without
  // asking the host again; unknown when its directory is not cached or the
  // file system did not say (a symbolic link among them).
  enum class EntryKind { unknown, file, directory, other };
  EntryKind kindOf(const HostPath& hostPath) const;
  // findExisting and kindOf in one, the host path as text: nullopt where
  // findExisting throws. The entry check asks this of every entry.
  // Without `wantHostPath` the text is left empty when the kind is known.
  std::optional<std::string> findEntry(std::string_view dosPath, EntryKind& kind, bool wantHostPath = true);
  // findEntry of `directory` + `name` without joining them first.
  std::optional<std::string> findEntryIn(std::string_view directory, std::string_view name, EntryKind& kind,
                                         bool wantHostPath = true);
  // Whether the program may read any file whatever its permission bits
  // (it runs as root).
  bool readsEveryFile() const { return readsEveryFile_; }

  // Files the program holds open: DOS refuses to delete those.
  void noteOpened(const HostPath& hostPath);
  void noteClosed(const HostPath& hostPath);
  bool isOpen(const HostPath& hostPath) const;

  // The mapped drive whose directory holds the host path (the deepest), if any.
  // A drive reached through a symbolic link counts for its target too.
  // Worked out once per path for the run: it walks the path's links.
  std::optional<char> driveOf(const HostPath& hostPath) const;
  // The bytes free to the program on the file system of a host directory,
  // 0 when the host cannot tell; asked of the host once per directory.
  std::uint64_t freeBytesOf(const HostPath& hostDir);
  // The current drive's letter: the drive holding the current directory, or C.
  char currentDrive() const;
  const HostPath& currentDir() const { return currentDir_; }
  const DriveMap& drives() const { return drives_; }
  // The board's directories, opened as the paths were made: every change
  // to a file is made beneath them. Copies share them.
  BoardRoots& board() { return *board_; }
  // The host's files, as the file layer reaches them.
  Disk& disk() { return disk_; }
  // Puts another disk over the same files in its place: one that fails on
  // demand, in tests. The board's directories stay open on the first.
  void setDisk(Disk disk) {
    disk_ = std::move(disk);
    readsEveryFile_ = disk_.privileged();
  }

 private:
  // First of the members: the others are made with it.
  Disk disk_ = posixDisk();
  struct DirectoryNames {
    HostError error;                                // of reading it; none when read
    NameList names;                                 // byte order
    std::vector<EntryType> types;                   // as listed, of names[i]
    std::vector<std::uint32_t> inodes;              // as listed, of names[i], low 32 bits
    std::vector<std::uint64_t> keys;                // leadingKey of names[i]
    // ASCII-lower-cased -> first name; built when first needed, dropped
    // when the names change. Without small letters among the names an
    // upper-cased look-up serves instead.
    std::map<std::string, std::string> byFolded;
    bool foldedBuilt = false;
    bool anyLower = false;                          // a name holds a-z
    std::uint64_t version = 0;                      // see versionOf
    mutable std::size_t finger = 0;                 // where the last look-up ended
    // Every summaryStep-th key, for a large directory: a look-up searches
    // it, which stays in the processor's cache, before a few keys of
    // `keys`. Dropped when the names change, made again when next needed.
    mutable std::vector<std::uint64_t> summary;
    std::uint64_t lastUse = 0;
  };
  // Where `name` is or would go among a directory's names; its index if there.
  static std::size_t placeOf(const DirectoryNames& dir, std::string_view name);
  static std::optional<std::size_t> indexOf(const DirectoryNames& dir, std::string_view name);
  // `hostDir` in normal form (see the .cpp); read on first use.
  DirectoryNames& cached(const std::string& hostDir);
  // Drops least recently used directories, never `keep`, while over budget.
  void trimCache(const std::string& keep);
  void forget(std::map<std::string, DirectoryNames>::iterator entry);
  std::optional<std::string> lookUp(const std::string& hostDir, std::string_view name);
  // lookUp, with the kind of what it found from the directory's reading.
  std::optional<std::string> lookUpWithKind(const std::string& hostDir, std::string_view name, EntryKind& kind);
  // Resolves all components; `forCreating` lets the last one be missing.
  // Gives nothing, and why in `why`, for a path that does not resolve.
  std::optional<std::string> resolve(std::string_view dosPath, bool forCreating, std::string& why);
  EntryKind kindOfText(const std::string& hostPath) const;
  // A name in the last path's directory, when `directory` is that one.
  bool inLastDirectory(std::string_view directory) const;
  std::optional<std::string> findInLastDirectory(std::string_view part, EntryKind& kind, bool wantHostPath);

  DriveMap drives_;                                // directories in normal form
  std::map<char, HostPath> canonicalDrives_;
  std::set<char> drivesOut_;
  HostPath currentDir_;
  HostPath currentRoot_;              // the current drive's directory, or the home
  HostPath currentStart_;             // currentDir_ as reached from currentRoot_
  std::size_t currentDepth_ = 0;                   // components of currentStart_ below the root
  char currentDrive_ = 'C';
  // By host directory in normal form. A directory is read once and then
  // served from here; only when the cache outgrows its budget are the
  // directories least recently used dropped, to be read afresh if needed
  // again, so that a board of many large areas runs in bounded memory.
  std::map<std::string, DirectoryNames> cache_;
  std::size_t cachedNames_ = 0;                    // names held, plus one per directory
  std::uint64_t useClock_ = 0;
  // The directory part of the last path resolved, as resolved, while the
  // cache has not changed since (`generation_` counts its changes): an
  // area's entries are all looked up in one directory.
  struct LastDirectory {
    std::string dosPath;                           // up to and including the last separator
    std::string hostDir;
    std::size_t depth = 0;
    std::uint64_t generation = 0;
  };
  std::optional<LastDirectory> lastDirectory_;
  // The directory cached() served last, asked for again and again by the
  // look-ups of one area's entries.
  // It points into cache_ of the DosPaths that set it: a copy ignores it.
  std::string lastServed_;
  DirectoryNames* lastServedNames_ = nullptr;
  const DosPaths* lastServedBy_ = nullptr;
  bool hasLastServed() const { return lastServedNames_ != nullptr && lastServedBy_ == this; }
  std::uint64_t generation_ = 0;
  std::uint64_t versions_ = 0;                     // the last version given
  mutable std::map<std::string, std::optional<char>> drivesOf_;  // driveOf, by normal form
  std::map<std::string, std::uint64_t> freeBytes_;                // freeBytesOf, by normal form
  bool readsEveryFile_ = false;
  std::shared_ptr<BoardRoots> board_;
  std::multiset<HostPath> open_;
};

// A DOS name with its trailing points and blanks dropped, or nullopt when it
// holds a byte below 0x20 or one of * ? " < > | + = ; , [ ] (or is empty).
std::optional<std::string> dosName(std::string_view component);
// The same, as a part of `component`.
std::optional<std::string_view> dosNameView(std::string_view component);

// Whether a name is a valid DOS 8.3 name (what DOS programs can see).
bool isShortName(std::string_view name);

// The host path that a DOS path stands for, there or not: resolved as far as
// its directories are found, and its other names added as written. Nothing
// when its drive is not mapped or is out. For messages that point the sysop
// at a file.
std::optional<std::string> hostPathFor(DosPaths& paths, std::string_view dosPath);

}  // namespace ordeline
