/*
 * Supplies the POSIX side of host errors and file status. hostErrorOf sorts an errno value into a
 * kind and keeps the number, and hostMessage words that number through strerror. hostAnswerOf goes
 * through hostErrorOf, so that a refusal made by the program looks the same as one from the
 * system. statusFrom copies a stat result into the program's FileStatus.
 */
#include <errno.h>
#include <string.h>

#include "host/posix_error.h"

namespace ordeline {

HostError hostErrorOf(int errnoValue) {
  HostErrorKind kind = HostErrorKind::other;
  switch (errnoValue) {
    case 0: kind = HostErrorKind::none; break;
    case ENOENT: kind = HostErrorKind::missing; break;
    case ENOTDIR: kind = HostErrorKind::notDirectory; break;
    case EACCES: kind = HostErrorKind::denied; break;
    case EPERM: kind = HostErrorKind::notPermitted; break;
    case EISDIR: kind = HostErrorKind::isDirectory; break;
    case EEXIST: kind = HostErrorKind::exists; break;
    case ENOSPC: kind = HostErrorKind::noSpace; break;
    case EDQUOT: kind = HostErrorKind::quotaExceeded; break;
    case EROFS: kind = HostErrorKind::readOnlyVolume; break;
    case EFBIG: kind = HostErrorKind::tooLarge; break;
    // The limit of the process and that of the whole system share one kind; the code still tells
    // them apart.
    case EMFILE: case ENFILE: kind = HostErrorKind::tooManyOpen; break;
    case ELOOP: kind = HostErrorKind::tooManyLinks; break;
    case ENAMETOOLONG: kind = HostErrorKind::nameTooLong; break;
    case EIO: kind = HostErrorKind::inputOutput; break;
    case ENOSYS: kind = HostErrorKind::unsupported; break;
    default: break;
  }
  return HostError{kind, errnoValue};
}

HostError hostAnswerOf(HostErrorKind kind) {
  switch (kind) {
    case HostErrorKind::missing: return hostErrorOf(ENOENT);
    case HostErrorKind::notDirectory: return hostErrorOf(ENOTDIR);
    case HostErrorKind::isDirectory: return hostErrorOf(EISDIR);
    case HostErrorKind::exists: return hostErrorOf(EEXIST);
    case HostErrorKind::denied: return hostErrorOf(EACCES);
    // A kind without a case here comes back as an input/output error, not as the kind asked for:
    // noSpace gives EIO and inputOutput.
    default: return hostErrorOf(EIO);
  }
}

std::string hostMessage(const HostError& error) { return ::strerror(error.code); }

FileStatus statusFrom(const struct stat& status) {
  FileStatus file;
  // Sockets, pipes and devices match no branch and keep the type that FileStatus starts with.
  if (S_ISREG(status.st_mode)) {
    file.type = EntryType::regular;
  } else if (S_ISDIR(status.st_mode)) {
    file.type = EntryType::directory;
  } else if (S_ISLNK(status.st_mode)) {
    file.type = EntryType::link;
  }
  // The mask drops the file type bits and keeps the set-user-ID, set-group-ID and sticky bits:
  // 0100644 becomes 0644.
  file.permissions = static_cast<std::uint32_t>(status.st_mode & 07777);
  file.size = static_cast<std::int64_t>(status.st_size);
  file.device = static_cast<std::uint64_t>(status.st_dev);
  file.inode = static_cast<std::uint64_t>(status.st_ino);
  file.links = static_cast<std::uint64_t>(status.st_nlink);
  file.modifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
  file.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
  file.user = static_cast<std::uint32_t>(status.st_uid);
  file.group = static_cast<std::uint32_t>(status.st_gid);
  return file;
}

}  // namespace ordeline
