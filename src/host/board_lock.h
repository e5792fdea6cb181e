#pragma once

// One run at a time per board home: a run holds an exclusive lock on its
// current directory itself (flock on the directory), so the board gets no
// lock file. The lock goes with the process, however that ends, so a
// killed run leaves none behind.

#include "host/host_path.h"

namespace ordeline {

class BoardLock {
 public:
  BoardLock() = default;
  BoardLock(BoardLock&& other) noexcept;
  BoardLock& operator=(BoardLock&& other) noexcept;
  BoardLock(const BoardLock&) = delete;
  BoardLock& operator=(const BoardLock&) = delete;
  ~BoardLock();  // lets go of the lock

  bool isHeld() const { return fd_ >= 0; }

 private:
  friend BoardLock lockBoard(const HostPath& hostDir);
  int fd_ = -1;
};

// Takes the lock on a host directory without waiting for it. Throws
// Failure naming the directory when another run holds it, or when it
// cannot be taken at all.
BoardLock lockBoard(const HostPath& hostDir);

}  // namespace ordeline
