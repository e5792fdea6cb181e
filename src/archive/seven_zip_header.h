#pragma once

// The packed header of a 7-Zip archive: the reader unpacks all of it before
// the first member is seen, so that what it yields is counted against the
// archive's data budget first.

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/disk.h"

namespace ordeline {

// An archive's bytes where they are: in memory, or in a file open for
// reading.
struct ArchiveBytes {
  std::string_view memory;
  Disk* disk = nullptr;  // with `file`, for one in a file
  File file;
  std::uint64_t size = 0;
};

// The bytes that unpacking a 7-Zip archive's packed header yields, all of
// them before its first member is seen: 0 for an archive that is no 7-Zip
// or has its header unpacked; none for a packed header that cannot be
// read (the archive is damaged). Also for a 7-Zip behind a program that
// unpacks it.
std::optional<std::uint64_t> packedHeaderSize(std::string_view archive);
// The same for an archive's bytes where they are.
std::optional<std::uint64_t> packedHeaderSizeOf(const ArchiveBytes& archive);

}  // namespace ordeline
