#pragma once

// What tells whether a host file was changed by someone else: the board's
// DOS software works on the same files while a run holds a list in memory.

#include <cstdint>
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
// be had. With `linkCount`, also how many names the file has (0 when the
// stamp cannot be had): the same look at the file answers both.
std::optional<FileStamp> fileStamp(Disk& disk, const HostPath& hostPath,
                                   std::uint64_t* linkCount = nullptr);

}  // namespace ordeline
