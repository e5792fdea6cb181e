/*
 * Fills the Disk table with POSIX calls. Each wrapper makes its system call and at once turns the
 * result into an answer, reading errno before another call can change it. The handle in a File is
 * a plain descriptor, which the caller must close through the table. Calls that take an open
 * directory resolve names against that descriptor, so renaming the directory's path meanwhile does
 * not lead them elsewhere. The wrappers share names with the system's calls, hence the leading ::
 * on the latter: without it, close would call itself.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>

#include "host/disk.h"
#include "host/posix_error.h"

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

namespace ordeline {

namespace {

// The answer of a call that sets errno on failure.
HostError lastError() { return hostErrorOf(errno); }

HostError answerOf(int result) { return result == 0 ? HostError{} : lastError(); }

Opened openedFrom(int fd) { return fd >= 0 ? Opened{File{fd}, {}} : Opened{File{}, lastError()}; }

// The structure is read only when the call succeeded; after a failure it was never filled. It
// comes by reference, so the callers may make the call in the same argument list: the fields are
// read once both arguments are ready.
StatusAnswer statusAnswer(int result, const struct stat& status) {
  return result == 0 ? StatusAnswer{statusFrom(status), {}} : StatusAnswer{FileStatus{}, lastError()};
}

// O_NONBLOCK keeps opening a FIFO from hanging the run; on a regular file
// it changes nothing.
constexpr int readingFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

Opened openForReading(const HostPath& path) { return openedFrom(::open(path.c_str(), readingFlags)); }

Opened openWaitingForReading(const HostPath& path) { return openedFrom(::open(path.c_str(), O_RDONLY | O_CLOEXEC)); }

Opened openDirectory(const HostPath& path) {
  return openedFrom(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Opened openIn(File directory, const std::string& name, const WriteOpening& how) {
  // O_NOFOLLOW makes the open fail when the name itself is a link. O_NONBLOCK makes a write-only
  // open of a FIFO without a reader fail instead of waiting for one.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  switch (how.way) {
    case WriteOpening::Way::keeping: flags |= O_RDWR; break;
    case WriteOpening::Way::emptying: flags |= O_WRONLY | O_TRUNC; break;
    case WriteOpening::Way::writeOnly: flags |= O_WRONLY; break;
  }
  // O_EXCL makes creation fail on a name that exists, even a dangling link. Without createNew the
  // permissions passed below have no effect.
  if (how.createNew) flags |= O_CREAT | O_EXCL;
  return openedFrom(::openat(directory.handle, name.c_str(), flags, static_cast<mode_t>(how.permissions)));
}

ReadAnswer read(File file, char* into, std::size_t size) {
  ssize_t got;
  do {
    got = ::read(file.handle, into, size);
  } while (got < 0 && errno == EINTR);
  return got < 0 ? ReadAnswer{0, lastError()} : ReadAnswer{static_cast<std::size_t>(got), {}};
}

// pread leaves the file's position alone, so these reads can be mixed with read and write on the
// same handle.
ReadAnswer readAt(File file, std::int64_t offset, char* into, std::size_t size) {
  ssize_t got;
  do {
    got = ::pread(file.handle, into, size, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got < 0 ? ReadAnswer{0, lastError()} : ReadAnswer{static_cast<std::size_t>(got), {}};
}

// Goes on after a short write from the first byte not yet taken: if 4096 of 10000 bytes went out,
// the next call offers 5904. A failure part-way leaves the earlier bytes written and the position
// moved.
HostError write(File file, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t written = ::write(file.handle, bytes + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing is a full disk that said nothing.
    if (written <= 0) return written < 0 ? lastError() : hostErrorOf(ENOSPC);
    done += static_cast<std::size_t>(written);
  }
  return {};
}

HostError seek(File file, std::int64_t offset) {
  return ::lseek(file.handle, static_cast<off_t>(offset), SEEK_SET) < 0 ? lastError() : HostError{};
}

HostError truncate(File file, std::int64_t size) { return answerOf(::ftruncate(file.handle, static_cast<off_t>(size))); }

HostError sync(File file) { return answerOf(::fsync(file.handle)); }

void syncDirectory(File directory) {
  // The handle may come from reachDirectory, and fsync refuses an O_PATH descriptor, so the
  // directory is opened anew for reading.
  int fd = ::openat(directory.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

HostError close(File file) {
  // After EINTR the descriptor is gone on Linux and the data was handed over.
  if (::close(file.handle) != 0 && errno != EINTR) return lastError();
  return {};
}

StatusAnswer statusOfOpen(File file) {
  struct stat status;
  return statusAnswer(::fstat(file.handle, &status), status);
}

StatusAnswer status(const HostPath& path) {
  struct stat status;
  return statusAnswer(::stat(path.c_str(), &status), status);
}

StatusAnswer linkStatus(const HostPath& path) {
  struct stat status;
  return statusAnswer(::lstat(path.c_str(), &status), status);
}

StatusAnswer statusIn(File directory, const std::string& name) {
  struct stat status;
  return statusAnswer(::fstatat(directory.handle, name.c_str(), &status, 0), status);
}

StatusAnswer linkStatusIn(File directory, const std::string& name) {
  struct stat status;
  return statusAnswer(::fstatat(directory.handle, name.c_str(), &status, AT_SYMLINK_NOFOLLOW), status);
}

HostError mayAccess(const HostPath& path, unsigned access) {
  // An access of 5 asks for R_OK and X_OK; 0 asks only whether the path exists.
  int mode = ((access & readAccess) != 0 ? R_OK : 0) | ((access & writeAccess) != 0 ? W_OK : 0) |
             ((access & searchAccess) != 0 ? X_OK : 0);
  // Without AT_EACCESS the real user would be tested, not the effective one.
  return answerOf(::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS));
}

bool opensAsDirectory(const HostPath& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Read permission is enough to open a directory, but reaching names in it takes search
  // permission, so that is tested apart, on the directory just opened.
  bool searchable = ::faccessat(fd, ".", X_OK, AT_EACCESS) == 0;
  ::close(fd);
  return searchable;
}

// With no flags unlinkat refuses a directory, so only other entries can be removed here.
HostError removeIn(File directory, const std::string& name) {
  return answerOf(::unlinkat(directory.handle, name.c_str(), 0));
}

HostError renameIn(File directory, const std::string& from, const std::string& to) {
  return answerOf(::renameat(directory.handle, from.c_str(), directory.handle, to.c_str()));
}

HostError linkIn(File directory, const std::string& from, const std::string& to) {
  // Flags of 0 do not follow a link at `from`: the second name is then given to the link itself.
  return answerOf(::linkat(directory.handle, from.c_str(), directory.handle, to.c_str(), 0));
}

HostError setPermissions(File file, std::uint32_t permissions) {
  return answerOf(::fchmod(file.handle, static_cast<mode_t>(permissions)));
}

HostError setOwner(File file, std::optional<std::uint32_t> user, std::uint32_t group) {
  // An owner of -1 tells fchown to leave the user as it is.
  return answerOf(::fchown(file.handle, user ? static_cast<uid_t>(*user) : static_cast<uid_t>(-1),
                           static_cast<gid_t>(group)));
}

EntryType typeOfListed(unsigned char type) {
  switch (type) {
    case DT_REG: return EntryType::regular;
    case DT_DIR: return EntryType::directory;
    case DT_LNK: return EntryType::link;
    // Some file systems do not fill in the type; a caller that needs it must then ask
    // linkStatusIn.
    case DT_UNKNOWN: return EntryType::unknown;
    default: return EntryType::other;
  }
}

HostError listDirectory(const HostPath& path, const ListedEntryVisitor& visit) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return lastError();
  errno = 0;
  while (const dirent* item = ::readdir(dir)) {
    std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    // The name points into readdir's own entry, which the next call may overwrite: a visitor that
    // keeps it must copy it.
    visit(ListedEntry{name, typeOfListed(item->d_type), static_cast<std::uint64_t>(item->d_ino)});
  }
  HostError error = lastError();
  ::closedir(dir);
  return error;
}

std::uint64_t freeBytes(const HostPath& path) {
  struct statvfs space;
  if (::statvfs(path.c_str(), &space) != 0) return 0;
  // f_bavail leaves out blocks reserved for root and counts in units of f_frsize: 1000 blocks of
  // 4096 give 4096000 bytes.
  return static_cast<std::uint64_t>(space.f_bavail) * static_cast<std::uint64_t>(space.f_frsize);
}

bool privileged() { return ::geteuid() == 0; }

std::uint32_t newFilePermissions() {
  // The mask can be read only by setting another, so it is put back at once. A mask of 022 gives
  // 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<std::uint32_t>(0666 & ~mask);
}

#if __has_include(<linux/openat2.h>)
using OpenHow = struct open_how;
constexpr std::uint64_t resolveBeneath = RESOLVE_BENEATH;
constexpr std::uint64_t resolveNoMagicLinks = RESOLVE_NO_MAGICLINKS;
#else
// The kernel's layout, for C libraries whose headers lack it.
struct OpenHow {
  // The order and widths of these fields are the kernel's interface and must not change.
  std::uint64_t flags;
  std::uint64_t mode;
  std::uint64_t resolve;
};
constexpr std::uint64_t resolveBeneath = 0x08;
constexpr std::uint64_t resolveNoMagicLinks = 0x02;
#endif
#ifndef SYS_openat2
#define SYS_openat2 437
#endif

// An O_PATH descriptor serves as the starting point for names beneath it and for fstat, but cannot
// be read or listed.
constexpr int reachingFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

Opened reachDirectory(const HostPath& path) { return openedFrom(::open(path.c_str(), reachingFlags)); }

Opened reachDirectoryIn(File directory, const std::string& name) {
  // O_PATH with O_NOFOLLOW alone would open the link itself; O_DIRECTORY in reachingFlags makes a
  // link fail instead.
  return openedFrom(::openat(directory.handle, name.c_str(), reachingFlags | O_NOFOLLOW));
}

Opened reachBeneath(File directory, const std::string& relative) {
  // Zeroed because the kernel rejects a mode other than 0 when nothing is created.
  OpenHow how{};
  how.flags = reachingFlags;
  // A ".." or a link that would leave the directory fails the whole call, as does an absolute
  // link. Magic links, such as those in /proc/self/fd, are refused too.
  how.resolve = resolveBeneath | resolveNoMagicLinks;
  long fd = ::syscall(SYS_openat2, directory.handle, relative.c_str(), &how, sizeof how);
  if (fd >= 0) return Opened{File{static_cast<int>(fd)}, {}};
  // Kept apart from failures of the path itself, so that a caller can tell a host without this
  // call from a directory that cannot be reached. E2BIG means that the kernel does not know a
  // structure of this form.
  int error = errno;
  // An old kernel, or a filter that refuses the call.
  if (error == ENOSYS || error == EPERM || error == E2BIG) {
    return Opened{File{}, HostError{HostErrorKind::unsupported, error}};
  }
  return Opened{File{}, hostErrorOf(error)};
}

std::optional<std::string> linkText(File directory, const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    ssize_t got = ::readlinkat(directory.handle, name.c_str(), target.data(), target.size());
    if (got <= 0) return std::nullopt;
    // readlinkat cuts a long text without saying so, so a full buffer may hold only part of it:
    // 256 bytes in 256 are read again into 512, while 255 are known to be whole.
    if (static_cast<std::size_t>(got) < target.size()) {
      target.resize(static_cast<std::size_t>(got));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// The new handle shares the old one's position, so a read or seek through either moves both.
// F_DUPFD_CLOEXEC is used because plain dup would let the copy survive an exec.
Opened duplicate(File file) { return openedFrom(::fcntl(file.handle, F_DUPFD_CLOEXEC, 0)); }

std::optional<HostPath> canonicalPath(const HostPath& path) {
  // With a null buffer realpath allocates the result, which is copied and then freed here.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  HostPath canonical(real);
  ::free(real);
  return canonical;
}

}  // namespace

// Each member of Disk must be set here: calling an empty std::function throws, whereas callers
// expect a HostError. A call added to Disk needs its line below.
Disk hostDisk() {
  Disk disk;
  disk.openForReading = openForReading;
  disk.openWaitingForReading = openWaitingForReading;
  disk.openDirectory = openDirectory;
  disk.openIn = openIn;
  disk.read = read;
  disk.readAt = readAt;
  disk.write = write;
  disk.seek = seek;
  disk.truncate = truncate;
  disk.sync = sync;
  disk.syncDirectory = syncDirectory;
  disk.close = close;
  disk.statusOfOpen = statusOfOpen;
  disk.status = status;
  disk.linkStatus = linkStatus;
  disk.statusIn = statusIn;
  disk.linkStatusIn = linkStatusIn;
  disk.mayAccess = mayAccess;
  disk.opensAsDirectory = opensAsDirectory;
  disk.removeIn = removeIn;
  disk.renameIn = renameIn;
  disk.linkIn = linkIn;
  disk.setPermissions = setPermissions;
  disk.setOwner = setOwner;
  disk.listDirectory = listDirectory;
  disk.freeBytes = freeBytes;
  disk.privileged = privileged;
  disk.newFilePermissions = newFilePermissions;
  disk.reachDirectory = reachDirectory;
  disk.reachDirectoryIn = reachDirectoryIn;
  disk.reachBeneath = reachBeneath;
  disk.linkText = linkText;
  disk.duplicate = duplicate;
  disk.canonicalPath = canonicalPath;
  return disk;
}

}  // namespace ordeline
