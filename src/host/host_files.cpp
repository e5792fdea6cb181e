/*
 * Finds the settings file, reads and writes whole host files, and examines the directory that a
 * drive is to stand for. readHostFile and writeHostFile report trouble as a Failure with the
 * system's words, while probeHostDirectory answers with a state. Writing leaves the target alone
 * until a complete temporary file stands beside it: modeFor and writeAll prepare that file, and a
 * rename or link then gives it the target's name.
 */
#include "host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <filesystem>

#include "platform/failure.h"

namespace ordeline {

namespace {

// Folds only a to z, byte by byte, so the locale plays no part and bytes above 127 must match
// exactly.
bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<HostPath> findSettingsFile(const HostPath& hostCurrentDir, const std::optional<std::string>& variable) {
  const std::filesystem::path currentDir(hostCurrentDir);
  if (variable) {
    std::filesystem::path named = std::filesystem::absolute(currentDir / *variable);
    std::error_code error;
    // This overload returns false instead of throwing, so a missing file, a directory and a failed
    // look-up all end in the Failure below.
    if (!std::filesystem::is_regular_file(named, error)) {
      throw Failure("ORDELINE_CFG names " + *variable + ", which is not a readable file");
    }
    return named.native();
  }
  std::error_code error;
  if (std::filesystem::is_regular_file(currentDir / "ORDELINE.CFG", error)) return (currentDir / "ORDELINE.CFG").native();
  std::optional<std::filesystem::path> found;
  for (auto it = std::filesystem::directory_iterator(currentDir, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::string name = it->path().filename().string();
    if (!sameIgnoringAsciiCase(name, "ORDELINE.CFG")) continue;
    if (!it->is_regular_file(error)) continue;
    // Several spellings may stand side by side and the directory lists them in no set order, so
    // the smallest name by bytes wins: "Ordeline.cfg" beats "ordeline.cfg", because O is 79 and o
    // is 111.
    if (!found || name < found->filename().string()) found = it->path();
  }
  if (!found) return std::nullopt;
  return found->native();
}

std::string readHostFile(const HostPath& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot read " + file + ": " + std::strerror(errno));
  std::string bytes;
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      // close may change errno, so the reason is kept first.
      int error = errno;
      ::close(fd);
      throw Failure("cannot read " + file + ": " + std::strerror(error));
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

HostDirectory probeHostDirectory(const std::string& hostPath, const HostPath& hostCurrentDir) {
  const std::filesystem::path currentDir(hostCurrentDir);
  using State = HostDirectory::State;
  // Starts as notDirectory, so an early return that sets no state reports a fault of the line.
  HostDirectory found;
  // A NUL would end the name the host is given: the line names no directory.
  if (hostPath.empty() || hostPath.find('\0') != std::string::npos) return found;
  std::filesystem::path path = std::filesystem::path(hostPath).is_absolute() ? std::filesystem::path(hostPath)
                                                                             : currentDir / hostPath;
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    // Nothing mounted, or a share down: the drive is out, not misnamed.
    if (errno == ENOENT || errno == ENOTDIR) found.state = State::missing;
    if (errno == EACCES) found.state = State::unsearchable;
    return found;
  }
  if (!S_ISDIR(status.st_mode)) return found;
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  // AT_EACCESS judges by the effective user and group, as opening a file does; X_OK on a directory
  // is the right to search it.
  if (error || ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
    found.state = State::unsearchable;
    return found;
  }
  found.state = State::present;
  found.path = canonical.native();
  return found;
}

namespace {

std::string systemError(std::string_view what, const HostPath& file, int error) {
  return std::string(what) + " " + file + ": " + std::strerror(error);
}

// write may take fewer bytes than offered: if 4 of 10 go out, the view shrinks to the other 6 and
// the loop goes on.
void writeAll(int fd, std::string_view bytes, const HostPath& file) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw Failure(systemError("cannot write", file, errno));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The permission bits of the file it replaces, or of a new file.
mode_t modeFor(const HostPath& target) {
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) return old.st_mode & 07777;
  // umask can be read only by setting it, hence the change to 0 and straight back. With a mask of
  // 022 a new file gets 0666 & ~022 = 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool writeHostFile(const HostPath& target, std::string_view bytes, bool replace) {
  HostPath dir = parentPath(target).empty() ? HostPath(".") : parentPath(target);
  std::string hidden = ".";
  hidden.append(lastName(target)).append(".XXXXXX");
  std::string temporary = joinedPath(dir, hidden);
  // mkstemp fills in the X's in place, so `temporary` names the real file from here on. It sits in
  // the target's own directory because rename and link cannot cross file systems.
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw Failure(systemError("cannot write a temporary file in", dir, errno));
  try {
    // mkstemp creates the file for its owner alone, so the mode is set before the target's name
    // leads to it.
    if (::fchmod(fd, modeFor(target)) != 0) {
      throw Failure(systemError("cannot set the permissions of", temporary, errno));
    }
    writeAll(fd, bytes, temporary);
    // Flushed before the rename, so that after a crash the target's name does not lead to data
    // that never reached the disk.
    if (::fsync(fd) != 0) throw Failure(systemError("cannot write", temporary, errno));
    int closed = ::close(fd);
    // Tells the handler below that the descriptor is gone, so that it is not closed twice.
    fd = -1;
    if (closed != 0) throw Failure(systemError("cannot write", temporary, errno));
    if (replace) {
      if (::rename(temporary.c_str(), target.c_str()) != 0) throw Failure(systemError("cannot write", target, errno));
    } else {
      // link refuses a name that exists, so the test and the creation are one step and no other
      // program's file is overwritten.
      if (::link(temporary.c_str(), target.c_str()) != 0) {
        if (errno == EEXIST) {
          ::unlink(temporary.c_str());
          return false;
        }
        throw Failure(systemError("cannot write", target, errno));
      }
      ::unlink(temporary.c_str());
    }
  } catch (const Failure&) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);  // the rename itself, to the disk; a failure here loses nothing written
    ::close(dirFd);
  }
  return true;
}

bool hostNameTaken(const HostPath& path) {
  struct stat existing {};
  return ::lstat(path.c_str(), &existing) == 0;
}


}  // namespace ordeline
