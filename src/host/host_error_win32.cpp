/*
 * Maps Win32 error codes to the program's kinds and wording through one table of answers.
 * hostErrorOfWin32 looks a code up and keeps its number in the HostError; hostErrorOf first turns
 * an errno value into a Win32 code and then takes the same route, so the kept number is a Win32
 * one here. hostMessage uses that number to find the row again for its words, and asks
 * windowsMessage only about a code without a row.
 */
#include <errno.h>
#include <windows.h>

#include <string_view>

#include "host/wide_text_win32.h"
#include "host/win32_error.h"

namespace ordeline {

namespace {

// Each Win32 answer with its kind, the errno value that means the same and
// the words the POSIX host's C library gives that value, so that a failure
// reads the same on both hosts. The first row of an errno value is the one
// hostErrorOf gives.
struct Answer {
  DWORD code;
  HostErrorKind kind;
  int errnoValue;
  std::string_view words;
};

// Codes that the cross compiler's headers lack. The first is Windows' own
// answer for a directory where a file must be.
constexpr DWORD directoryNotSupported = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
constexpr DWORD stoppedOnLink = 681;          // ERROR_STOPPED_ON_SYMLINK
constexpr DWORD quotaExceeded = 1295;         // ERROR_DISK_QUOTA_EXCEEDED
// Marks a row that has no errno value to be found by. Real errno values are positive and 0 belongs
// to ERROR_SUCCESS, so -1 collides with neither.
constexpr int noErrno = -1;

// Order matters where rows share an errno value: ERROR_ACCESS_DENIED must stay ahead of
// ERROR_SHARING_VIOLATION, or hostErrorOf(EACCES) would carry the code of a file in use. A new row
// for a shared errno value belongs below the one that should stay the answer. Look-ups by code do
// not depend on the order, as each code has one row.
constexpr Answer answers[] = {
    {ERROR_SUCCESS, HostErrorKind::none, 0, "Success"},
    {ERROR_FILE_NOT_FOUND, HostErrorKind::missing, ENOENT, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, HostErrorKind::missing, ENOENT, "No such file or directory"},
    {ERROR_INVALID_NAME, HostErrorKind::missing, ENOENT, "No such file or directory"},
    {ERROR_INVALID_DRIVE, HostErrorKind::missing, ENOENT, "No such file or directory"},
    {ERROR_BAD_NETPATH, HostErrorKind::missing, ENOENT, "No such file or directory"},
    {ERROR_BAD_NET_NAME, HostErrorKind::missing, ENOENT, "No such file or directory"},
    {ERROR_NO_UNICODE_TRANSLATION, HostErrorKind::missing, ENOENT, "No such file or directory"},
    {ERROR_DIRECTORY, HostErrorKind::notDirectory, ENOTDIR, "Not a directory"},
    {ERROR_ACCESS_DENIED, HostErrorKind::denied, EACCES, "Permission denied"},
    // Another program holds the file: refused as the bits would refuse it.
    {ERROR_SHARING_VIOLATION, HostErrorKind::denied, EACCES, "Permission denied"},
    {ERROR_LOCK_VIOLATION, HostErrorKind::denied, EACCES, "Permission denied"},
    {ERROR_PRIVILEGE_NOT_HELD, HostErrorKind::notPermitted, EPERM, "Operation not permitted"},
    {directoryNotSupported, HostErrorKind::isDirectory, EISDIR, "Is a directory"},
    {ERROR_FILE_EXISTS, HostErrorKind::exists, EEXIST, "File exists"},
    {ERROR_ALREADY_EXISTS, HostErrorKind::exists, EEXIST, "File exists"},
    {ERROR_DISK_FULL, HostErrorKind::noSpace, ENOSPC, "No space left on device"},
    {ERROR_HANDLE_DISK_FULL, HostErrorKind::noSpace, ENOSPC, "No space left on device"},
    {quotaExceeded, HostErrorKind::quotaExceeded, noErrno, "Disk quota exceeded"},
    {ERROR_WRITE_PROTECT, HostErrorKind::readOnlyVolume, EROFS, "Read-only file system"},
    {ERROR_FILE_TOO_LARGE, HostErrorKind::tooLarge, EFBIG, "File too large"},
    {ERROR_TOO_MANY_OPEN_FILES, HostErrorKind::tooManyOpen, EMFILE, "Too many open files"},
    {ERROR_CANT_RESOLVE_FILENAME, HostErrorKind::tooManyLinks, ELOOP, "Too many levels of symbolic links"},
    {stoppedOnLink, HostErrorKind::tooManyLinks, ELOOP, "Too many levels of symbolic links"},
    {ERROR_FILENAME_EXCED_RANGE, HostErrorKind::nameTooLong, ENAMETOOLONG, "File name too long"},
    {ERROR_IO_DEVICE, HostErrorKind::inputOutput, EIO, "Input/output error"},
    {ERROR_CRC, HostErrorKind::inputOutput, EIO, "Input/output error"},
    {ERROR_READ_FAULT, HostErrorKind::inputOutput, EIO, "Input/output error"},
    {ERROR_WRITE_FAULT, HostErrorKind::inputOutput, EIO, "Input/output error"},
    {ERROR_GEN_FAILURE, HostErrorKind::inputOutput, EIO, "Input/output error"},
    {ERROR_CALL_NOT_IMPLEMENTED, HostErrorKind::unsupported, ENOSYS, "Function not implemented"},
    {ERROR_NOT_SUPPORTED, HostErrorKind::unsupported, ENOSYS, "Function not implemented"},
    {ERROR_INVALID_HANDLE, HostErrorKind::other, EBADF, "Bad file descriptor"},
    {ERROR_INVALID_PARAMETER, HostErrorKind::other, EINVAL, "Invalid argument"},
    {ERROR_DIR_NOT_EMPTY, HostErrorKind::other, ENOTEMPTY, "Directory not empty"},
    {ERROR_BUSY, HostErrorKind::other, EBUSY, "Device or resource busy"},
    {ERROR_NOT_SAME_DEVICE, HostErrorKind::other, EXDEV, "Invalid cross-device link"},
    {ERROR_NOT_ENOUGH_MEMORY, HostErrorKind::other, ENOMEM, "Cannot allocate memory"},
    {ERROR_OUTOFMEMORY, HostErrorKind::other, ENOMEM, "Cannot allocate memory"},
};

// The pointer leads into the constant table, so it stays valid for the whole run; nullptr means
// that the code has no row.
const Answer* answerOfCode(DWORD code) {
  for (const Answer& answer : answers) {
    if (answer.code == code) return &answer;
  }
  return nullptr;
}

}  // namespace

// A code without a row keeps its number under the kind other, which lets hostMessage ask Windows
// for the words. Code 0 finds the ERROR_SUCCESS row, so its HostError tests false.
HostError hostErrorOfWin32(unsigned long code) {
  const Answer* answer = answerOfCode(code);
  return HostError{answer != nullptr ? answer->kind : HostErrorKind::other, static_cast<int>(code)};
}

// Call this straight after the call that failed, since a later Win32 call on the same thread may
// overwrite the last error.
HostError lastHostError() { return hostErrorOfWin32(::GetLastError()); }

HostError hostErrorOf(int errnoValue) {
  for (const Answer& answer : answers) {
    if (answer.errnoValue == errnoValue) return hostErrorOfWin32(answer.code);
  }
  // ERROR_INVALID_FUNCTION has no row above, so an errno value outside the table gets the kind
  // other.
  return hostErrorOfWin32(ERROR_INVALID_FUNCTION);
}

HostError hostAnswerOf(HostErrorKind kind) {
  switch (kind) {
    case HostErrorKind::missing: return hostErrorOfWin32(ERROR_FILE_NOT_FOUND);
    case HostErrorKind::notDirectory: return hostErrorOfWin32(ERROR_DIRECTORY);
    case HostErrorKind::isDirectory: return hostErrorOfWin32(directoryNotSupported);
    case HostErrorKind::exists: return hostErrorOfWin32(ERROR_FILE_EXISTS);
    case HostErrorKind::denied: return hostErrorOfWin32(ERROR_ACCESS_DENIED);
    // The remaining kinds, noSpace for one, come back as inputOutput.
    default: return hostErrorOfWin32(ERROR_IO_DEVICE);
  }
}

std::string hostMessage(const HostError& error) {
  // HostError holds the code as an int; the cast back restores the DWORD that hostErrorOfWin32 was
  // given.
  DWORD code = static_cast<DWORD>(error.code);
  if (const Answer* answer = answerOfCode(code)) return std::string(answer->words);
  return windowsMessage(code);
}

}  // namespace ordeline
