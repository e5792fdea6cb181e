#pragma once

// Who owns the files the run writes. The board's own software runs as the
// board's user, the run often as root: a file written afresh keeps the
// owner, group and mode of the one it replaces, and a file the run creates
// belongs to the owner and group of its directory, so that the software
// can still write it.

#include <sys/types.h>

#include <optional>

namespace ordeline {

struct FileOwner {
  uid_t user = 0;
  gid_t group = 0;
  mode_t mode = 0;  // the permission bits
};

// The owner, group and mode of an open file; nothing when the host cannot tell.
std::optional<FileOwner> ownerOf(int fd);

// Gives an open file that owner and group, as far as the run may: without
// root, the group alone where the run belongs to it, or nothing.
void giveOwner(int fd, uid_t user, gid_t group);

// Gives an open file the owner, group and mode; 0, or the errno of
// setting the mode.
int keepOwner(int fd, const FileOwner& owner);

// A file that a root run has just created gets the owner and group of the
// directory that holds it (an open descriptor of it); its mode stays.
// Without root nothing changes.
void giveDirectoryOwner(int fd, int directoryFd);

}  // namespace ordeline
