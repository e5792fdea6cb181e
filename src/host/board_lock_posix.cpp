/*
 * Holds the board through flock on an open descriptor of its directory. BoardLock owns that
 * descriptor: a move empties the source, so it is closed once, and closing it gives up the lock.
 */
#include "host/board_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "text/failure.h"

namespace ordeline {

BoardLock::BoardLock(BoardLock&& other) noexcept : held_(std::exchange(other.held_, noLock)) {}

BoardLock& BoardLock::operator=(BoardLock&& other) noexcept {
  if (this != &other) {
    if (isHeld()) ::close(static_cast<int>(held_));
    held_ = std::exchange(other.held_, noLock);
  }
  return *this;
}

BoardLock::~BoardLock() {
  if (isHeld()) ::close(static_cast<int>(held_));
}

BoardLock lockBoard(const HostPath& hostDir, LockFile) {
  const std::string& where = hostDir;
  // Close-on-exec keeps a program started by this run from inheriting the descriptor, and the lock
  // with it.
  int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot lock the board in " + where + ": " + ::strerror(errno));
  int result;
  // A signal can interrupt the call; that is no answer, so it asks again.
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Saved because close may change errno.
    int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      throw Failure("another run is maintaining the board in " + where + "; this run ends and touches nothing");
    }
    throw Failure("cannot lock the board in " + where + ": " + ::strerror(error));
  }
  BoardLock lock;
  lock.held_ = fd;
  return lock;
}

}  // namespace ordeline
