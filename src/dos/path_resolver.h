#pragma once

// DOS paths to host paths: the drive or the current directory first, both
// separators, ".." clamped at a drive's root (or at the home, for a path
// that starts at a home outside every drive), trailing points and blanks
// dropped, invalid names refused, and each name found through the
// directory cache, exactly and then without regard to case.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dos/directory_cache.h"
#include "dos/drive_map.h"
#include "host/disk.h"

namespace ordeline {

// The directory part of the last path resolved, as resolved, while the
// cache has not changed since: an area's entries are all looked up in one
// directory.
struct LastDirectory {
  std::string dosPath;                           // up to and including the last separator
  std::string hostDir;
  std::size_t depth = 0;
  std::uint64_t generation = 0;                  // of the cache, when it was resolved
};

// What resolving reads and keeps: the parts of a DosPaths.
struct PathContext {
  const Drives& drives;
  DirectoryCache& cache;
  Disk& disk;
  std::optional<LastDirectory>& lastDirectory;
};

// The host path of every component; `forCreating` lets the last one be
// missing. Nothing, and why in `why`, for a path that does not resolve.
std::optional<std::string> resolvePath(PathContext context, std::string_view dosPath, bool forCreating,
                                       std::string& why);

// A look-up of an existing entry: its kind as the directory cache tells
// it, and its host path.
struct FoundEntry {
  EntryKind kind = EntryKind::unknown;
  // Always there when it was asked for; otherwise at least when the kind
  // is unknown, so that the host can be asked.
  std::optional<std::string> hostPath;
};

// resolvePath without the reason for a missing entry, which is common
// here: files gone from their area. Nothing where it does not resolve.
std::optional<FoundEntry> findEntry(PathContext context, std::string_view dosPath, bool wantHostPath);
// findEntry of `directory` + `name` without joining them first.
std::optional<FoundEntry> findEntryIn(PathContext context, std::string_view directory, std::string_view name,
                                      bool wantHostPath);

}  // namespace ordeline
