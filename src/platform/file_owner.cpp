/*
 * Carries owner, group and permission bits from one open descriptor to another; a refused
 * ownership change is dropped silently, and only keepOwner reports an error, that of setting the
 * mode.
 */
#include "platform/file_owner.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ordeline {

std::optional<FileOwner> ownerOf(int fd) {
  struct stat status;
  if (fd < 0 || ::fstat(fd, &status) != 0) return std::nullopt;
  return FileOwner{status.st_uid, status.st_gid, static_cast<mode_t>(status.st_mode & 07777)};
}

void giveOwner(int fd, uid_t user, gid_t group) {
  if (::fchown(fd, user, group) != 0) {
    // A user of -1 leaves the owner unchanged.
    [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), group);
  }
}

int keepOwner(int fd, const FileOwner& owner) {
  // Ownership goes first: fchown can clear the set-ID bits, which fchmod then restores.
  giveOwner(fd, owner.user, owner.group);
  return ::fchmod(fd, owner.mode) == 0 ? 0 : errno;
}

void giveDirectoryOwner(int fd, int directoryFd) {
  if (::geteuid() != 0) return;
  struct stat directory;
  if (::fstat(directoryFd, &directory) != 0) return;
  [[maybe_unused]] int ignored = ::fchown(fd, directory.st_uid, directory.st_gid);
}

}  // namespace ordeline
