#pragma once

// A Disk held in memory, for tests of the DOS layer: files, directories and
// symbolic links with bytes, permission bits and owners, checked as the
// host checks them for an ordinary user or for root, on a volume whose free
// space and writability a test sets. Its answers are the HostErrors that
// the host's disk gives in the same place, so the product's wording of a
// failure comes out the same.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/disk.h"

namespace ordeline::testing {

struct MemoryEntry {
  EntryType type = EntryType::regular;
  std::uint32_t permissions = 0644;
  std::uint32_t user = 0;
  std::uint32_t group = 0;
  std::string bytes;                 // a file's contents, a link's target
  std::int64_t modified = 0;         // a tick of the disk's own clock
  std::uint64_t links = 0;           // names the entry has
  // A directory: its names in listing order (that of creation unless a
  // test orders them), the inode of each, and where it hangs.
  std::vector<std::pair<std::string, std::uint64_t>> names;
  std::uint64_t parent = 0;
  std::string name;
};

struct MemoryDisk {
  bool privileged = false;             // the program runs as root
  std::uint32_t user = 1000;           // the program's effective user and group
  std::uint32_t group = 1000;
  std::uint32_t mask = 022;            // the creation mask
  bool readOnly = false;               // the volume refuses every change
  std::optional<std::uint64_t> freeBytes;  // room left for bytes; none: plenty
  std::map<std::uint64_t, MemoryEntry> entries;  // by inode; 1 is "/"
  std::uint64_t nextInode = 2;
  std::int64_t tick = 1000;
  struct Handle {
    std::uint64_t inode = 0;
    std::int64_t offset = 0;
    bool reads = false;
    bool writes = false;
  };
  std::map<int, Handle> handles;
  int nextHandle = 3;
};

// An empty volume holding only "/", owned by root and open to all.
std::shared_ptr<MemoryDisk> memoryDisk(bool privileged);
// The table of calls on it; copies share the volume.
Disk diskOn(const std::shared_ptr<MemoryDisk>& disk);

// Staging, as the test's own user would (owned by the program's user,
// no checks); parents must be there. Each returns the entry made.
MemoryEntry& addDirectory(MemoryDisk& disk, const HostPath& path, std::uint32_t permissions = 0755);
MemoryEntry& addFile(MemoryDisk& disk, const HostPath& path, const std::string& bytes,
                     std::uint32_t permissions = 0644);
MemoryEntry& addLink(MemoryDisk& disk, const HostPath& path, const std::string& target);
// A second name for an existing file.
MemoryEntry& addHardLink(MemoryDisk& disk, const HostPath& path, const HostPath& existing);
// The entry a path names, links followed but for the last; null when none.
MemoryEntry* entryAt(MemoryDisk& disk, const HostPath& path);
// A file's bytes, nothing when the path names no regular file.
std::optional<std::string> bytesAt(MemoryDisk& disk, const HostPath& path);
// A directory's names in listing order.
std::vector<std::string> namesAt(MemoryDisk& disk, const HostPath& path);
// Lists a directory's names in this order (names not given follow).
void orderListing(MemoryDisk& disk, const HostPath& path, const std::vector<std::string>& first);

}  // namespace ordeline::testing
