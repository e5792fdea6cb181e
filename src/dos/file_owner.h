#pragma once

// Who owns the files the run writes. The board's own software runs as the
// board's user, the run often as root: a file written afresh keeps the
// owner, group and mode of the one it replaces, and a file the run creates
// belongs to the owner and group of its directory, so that the software
// can still write it.

#include <cstdint>
#include <optional>

#include "host/disk.h"

namespace ordeline {

struct FileOwner {
  std::uint32_t user = 0;
  std::uint32_t group = 0;
  std::uint32_t mode = 0;  // the permission bits
};

// The owner, group and mode of an open file; nothing when the host cannot tell.
std::optional<FileOwner> ownerOf(Disk& disk, File file);

// Gives an open file that owner and group, as far as the run may: without
// root, the group alone where the run belongs to it, or nothing.
void giveOwner(Disk& disk, File file, std::uint32_t user, std::uint32_t group);

// Gives an open file the owner, group and mode; what setting the mode met.
HostError keepOwner(Disk& disk, File file, const FileOwner& owner);

// A file that a root run has just created gets the owner and group of the
// directory that holds it (an open descriptor of it); its mode stays.
// Without root nothing changes.
void giveDirectoryOwner(Disk& disk, File file, File directory);

}  // namespace ordeline
