#include "host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/failure.h"

namespace ordeline {

namespace {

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

std::optional<std::filesystem::path> findSettingsFile(const std::filesystem::path& currentDir,
                                                      const std::optional<std::string>& variable) {
  if (variable) {
    std::filesystem::path named = std::filesystem::absolute(currentDir / *variable);
    std::error_code error;
    if (!std::filesystem::is_regular_file(named, error)) {
      throw Failure("ORDELINE_CFG names " + *variable + ", which is not a readable file");
    }
    return named;
  }
  std::error_code error;
  if (std::filesystem::is_regular_file(currentDir / "ORDELINE.CFG", error)) return currentDir / "ORDELINE.CFG";
  std::optional<std::filesystem::path> found;
  for (auto it = std::filesystem::directory_iterator(currentDir, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::string name = it->path().filename().string();
    if (!sameIgnoringAsciiCase(name, "ORDELINE.CFG")) continue;
    if (!it->is_regular_file(error)) continue;
    if (!found || name < found->filename().string()) found = it->path();
  }
  return found;
}

std::string readHostFile(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot read " + file.string() + ": " + std::strerror(errno));
  std::string bytes;
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      throw Failure("cannot read " + file.string() + ": " + std::strerror(error));
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

HostDirectory probeHostDirectory(const std::string& hostPath, const std::filesystem::path& currentDir) {
  using State = HostDirectory::State;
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
  if (error || ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
    found.state = State::unsearchable;
    return found;
  }
  found.state = State::present;
  found.path = canonical;
  return found;
}

}  // namespace ordeline
