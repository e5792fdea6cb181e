#pragma once

// What tells whether a host file was changed by someone else: the board's
// DOS software works on the same files while a run holds a list in memory.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "host/disk.h"

namespace ordeline {

struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file (a symbolic link's target); nullopt when it cannot
// be had.
std::optional<FileStamp> fileStamp(Disk& disk, const std::filesystem::path& hostPath);

// How many names the file (a symbolic link's target) has; 0 when it cannot be had.
std::uint64_t linkCount(Disk& disk, const std::filesystem::path& hostPath);

}  // namespace ordeline
