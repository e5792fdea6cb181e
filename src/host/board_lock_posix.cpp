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

BoardLock::BoardLock(BoardLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

BoardLock& BoardLock::operator=(BoardLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

BoardLock::~BoardLock() {
  if (fd_ >= 0) ::close(fd_);
}

BoardLock lockBoard(const HostPath& hostDir) {
  const std::string& where = hostDir;
  int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot lock the board in " + where + ": " + ::strerror(errno));
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      throw Failure("another run is maintaining the board in " + where + "; this run ends and touches nothing");
    }
    throw Failure("cannot lock the board in " + where + ": " + ::strerror(error));
  }
  BoardLock lock;
  lock.fd_ = fd;
  return lock;
}

}  // namespace ordeline
