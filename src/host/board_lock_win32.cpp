#include "host/board_lock.h"

#include <windows.h>

#include <string>
#include <utility>

#include "host/wide_text_win32.h"
#include "text/failure.h"

namespace ordeline {

namespace {

HANDLE handleOf(std::intptr_t held) { return reinterpret_cast<HANDLE>(held); }

}  // namespace

BoardLock::BoardLock(BoardLock&& other) noexcept : held_(std::exchange(other.held_, noLock)) {}

BoardLock& BoardLock::operator=(BoardLock&& other) noexcept {
  if (this != &other) {
    if (isHeld()) ::CloseHandle(handleOf(held_));
    held_ = std::exchange(other.held_, noLock);
  }
  return *this;
}

BoardLock::~BoardLock() {
  if (isHeld()) ::CloseHandle(handleOf(held_));
}

BoardLock lockBoard(const HostPath& hostDir, LockFile lockFile) {
  const std::string& where = hostDir;
  // Reading is all a lock needs, so a read-only lock file serves too. Every
  // sharing is granted: a second run must open the file to find it locked,
  // and the board walk may look at it.
  std::wstring file = wideText(joinedPath(hostDir, boardLockFileName));
  constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // A run that writes nothing makes no lock file (making one would date
  // the home anew); with none there, no run holds the board, and one that
  // starts meanwhile cannot be harmed by a run that writes nothing.
  const bool makesNone = lockFile == LockFile::leftBehindNone;
  HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, makesNone ? OPEN_EXISTING : OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE && makesNone && ::GetLastError() == ERROR_FILE_NOT_FOUND) return BoardLock();
  if (handle == INVALID_HANDLE_VALUE) {
    throw Failure("cannot lock the board in " + where + ": " + windowsMessage(::GetLastError()));
  }
  // The first byte stands for the whole board; the file stays empty, so
  // the lock keeps no one from reading it.
  OVERLAPPED at{};
  if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION) {
      throw Failure("another run is maintaining the board in " + where + "; this run ends and touches nothing");
    }
    throw Failure("cannot lock the board in " + where + ": " + windowsMessage(error));
  }
  BoardLock lock;
  lock.held_ = reinterpret_cast<std::intptr_t>(handle);
  return lock;
}

}  // namespace ordeline
