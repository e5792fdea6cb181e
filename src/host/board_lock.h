#pragma once

// One run at a time per board home: a run holds an exclusive lock on its
// current directory itself (flock on the directory), so that the board gets
// no lock file. Windows locks files, not directories: there the lock is on
// ORDELINE.LCK in the board home, which stays in place (a run that must
// leave the board as it found it makes none). Either way the lock
// goes with the process, however that ends, so a killed run leaves none
// behind.

#include <cstdint>
#include <string_view>

#include "host/host_path.h"

namespace ordeline {

// The file in the board home that the lock is held on; empty where the
// directory itself is locked. Like _1.2 it is no file of any area.
#ifdef _WIN32
constexpr std::string_view boardLockFileName = "ORDELINE.LCK";
#else
constexpr std::string_view boardLockFileName = "";
#endif

// Whether a lock file made for the lock stays in the board home.
enum class LockFile { stays, leftBehindNone };

class BoardLock {
 public:
  BoardLock() = default;
  BoardLock(BoardLock&& other) noexcept;
  BoardLock& operator=(BoardLock&& other) noexcept;
  BoardLock(const BoardLock&) = delete;
  BoardLock& operator=(const BoardLock&) = delete;
  ~BoardLock();  // lets go of the lock

  bool isHeld() const { return held_ != noLock; }

 private:
  friend BoardLock lockBoard(const HostPath& hostDir, LockFile lockFile);
  // What the host holds the lock through: a file descriptor, or a Windows
  // handle (whose invalid value is -1 too).
  static constexpr std::intptr_t noLock = -1;
  std::intptr_t held_ = noLock;
};

// Takes the lock on a host directory without waiting for it. Throws
// Failure naming the directory when another run holds it, or when it
// cannot be taken at all. With leftBehindNone no lock file is made: where
// the lock needs one and there is none, no lock is held (isHeld() is false).
BoardLock lockBoard(const HostPath& hostDir, LockFile lockFile = LockFile::stays);

}  // namespace ordeline
