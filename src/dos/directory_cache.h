#pragma once

// The directory cache of a run: each host directory's names read once, in
// byte order, with their kinds and inodes; looked up exactly, then without
// regard to ASCII case; kept true by the program's own changes, within a
// budget of names.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What the cached reading of its directory says a host path is; unknown
// when the file system did not say (a symbolic link among them).
enum class EntryKind { unknown, file, directory, other };

// A directory that may be searched but not listed: names given exactly still open.
bool onlySearchable(const HostError& error);

// One directory as read.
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

// Host directories are given in normal form (see normal_form.h). A
// directory is read once and then served from here; only when the cache
// outgrows its budget are the directories least recently used dropped, to
// be read afresh if needed again, so that a board of many large areas runs
// in bounded memory. Moved, never copied: it remembers the entry it served
// last by its address.
class DirectoryCache {
 public:
  DirectoryCache() = default;
  DirectoryCache(DirectoryCache&& other) noexcept;
  DirectoryCache& operator=(DirectoryCache&& other) noexcept;
  DirectoryCache(const DirectoryCache&) = delete;
  DirectoryCache& operator=(const DirectoryCache&) = delete;

  // The directory as read, through `disk` on first use.
  const DirectoryNames& read(Disk& disk, const std::string& hostDir) { return cached(disk, hostDir); }
  // The name as the directory holds it: exactly, or else the one that
  // equals it but for ASCII case. Names here are host names (see
  // host_name.h). A directory that may be searched but not
  // listed still opens names given exactly.
  std::optional<std::string> lookUp(Disk& disk, const std::string& hostDir, std::string_view name);
  // lookUp, with the kind of what it found from the directory's reading.
  std::optional<std::string> lookUpWithKind(Disk& disk, const std::string& hostDir, std::string_view name,
                                            EntryKind& kind);
  // What the cached reading says a host path in normal form is, without
  // reading anything.
  EntryKind kindOf(const std::string& hostPath) const;

  // The program's own creations and deletions keep the cache true.
  void noteCreated(const HostPath& hostPath);
  void noteRemoved(const HostPath& hostPath);
  // The program wrote to a file (its size or time may have changed).
  void noteWritten(const HostPath& hostPath);
  // Whether the cache knows that a host path names nothing: its directory
  // is cached, was read, and holds no such name.
  bool isKnownMissing(const HostPath& hostPath) const;
  // A number that changes whenever the program creates, deletes or writes
  // a file in the cached directory, or reads the directory afresh; nothing
  // when the directory is not cached.
  std::optional<std::uint64_t> versionOf(const HostPath& hostDir) const;
  // Counts the changes to what the cache holds: what was learnt from it
  // stays true while this stays the same.
  std::uint64_t generation() const { return generation_; }

 private:
  using Entries = std::map<std::string, DirectoryNames>;
  DirectoryNames& cached(Disk& disk, const std::string& hostDir);
  // Drops least recently used directories, never `keep`, while over budget.
  void trimCache(const std::string& keep);
  void forget(Entries::iterator entry);
  // The cached directory of a file in normal form that the program changed,
  // its version moved on; nothing when it is not cached or was not read.
  DirectoryNames* changedParent(const HostPath& file);

  Entries entries_;
  std::size_t cachedNames_ = 0;                    // names held, plus one per directory
  std::uint64_t useClock_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t versions_ = 0;                     // the last version given
  // The directory served last, asked for again and again by the look-ups
  // of one area's entries; its entry stays where it is while it is cached.
  std::string lastServed_;
  DirectoryNames* lastServedNames_ = nullptr;
};

}  // namespace ordeline
