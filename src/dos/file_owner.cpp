/*
 * Reads and sets ownership through files already open, so no path is looked up again here.
 */
#include "dos/file_owner.h"

namespace ordeline {

std::optional<FileOwner> ownerOf(Disk& disk, File file) {
  if (!file.isOpen()) return std::nullopt;
  StatusAnswer answer = disk.statusOfOpen(file);
  if (answer.error) return std::nullopt;
  return FileOwner{answer.status.user, answer.status.group, answer.status.permissions};
}

void giveOwner(Disk& disk, File file, std::uint32_t user, std::uint32_t group) {
  // An error from the first call means the pair was refused; the group is then tried alone, and
  // its result is dropped.
  if (disk.setOwner(file, user, group)) disk.setOwner(file, std::nullopt, group);
}

HostError keepOwner(Disk& disk, File file, const FileOwner& owner) {
  // Owner before mode: on POSIX a change of owner can clear set-ID bits.
  giveOwner(disk, file, owner.user, owner.group);
  return disk.setPermissions(file, owner.mode);
}

void giveDirectoryOwner(Disk& disk, File file, File directory) {
  if (!disk.privileged()) return;
  StatusAnswer answer = disk.statusOfOpen(directory);
  if (answer.error) return;
  disk.setOwner(file, answer.status.user, answer.status.group);
}

}  // namespace ordeline
