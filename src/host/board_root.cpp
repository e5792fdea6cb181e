#include "host/board_root.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "host/posix_error.h"

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

namespace ordeline {

namespace {

#if __has_include(<linux/openat2.h>)
using OpenHow = struct open_how;
constexpr std::uint64_t resolveBeneath = RESOLVE_BENEATH;
constexpr std::uint64_t resolveNoMagicLinks = RESOLVE_NO_MAGICLINKS;
#else
// The kernel's layout, for C libraries whose headers lack it.
struct OpenHow {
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

// As many links as the kernel follows in one path.
constexpr int linkLimit = 40;

constexpr int directoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

HostError lastError() { return hostErrorOf(errno); }

void closeQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// Whether `path` is `dir` or lies below it (both absolute, no final '/').
// The length of `dir` as a prefix of `path`, or nothing.
std::optional<std::size_t> prefixLength(std::string_view path, std::string_view dir) {
  if (dir == "/") return 0;
  if (!path.starts_with(dir)) return std::nullopt;
  if (path.size() != dir.size() && path[dir.size()] != '/') return std::nullopt;
  return dir.size();
}

// The deepest root whose path or canonical path starts `path`, and where
// the rest of `path` begins. `needName`: some name must be left after it.
const BoardRoot* rootOf(const BoardRoots& roots, std::string_view path, bool needName, std::size_t& restAt) {
  const BoardRoot* best = nullptr;
  std::size_t bestLength = 0;
  for (const BoardRoot& root : roots.roots()) {
    for (const std::string* form : {&root.path, &root.canonical}) {
      std::optional<std::size_t> length = prefixLength(path, *form);
      if (!length || (best != nullptr && *length <= bestLength)) continue;
      if (needName && path.find_first_not_of('/', *length) == std::string_view::npos) continue;
      best = &root;
      bestLength = *length;
    }
  }
  restAt = bestLength;
  return best;
}

std::vector<std::string> componentsOf(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string joined(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string parentOf(const std::string& path) {
  std::size_t cut = path.rfind('/');
  return cut == 0 || cut == std::string::npos ? std::string("/") : path.substr(0, cut);
}

// The text of the link `name` in the directory, or nothing when it is no link.
std::optional<std::string> linkText(int dirFd, const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    ssize_t got = ::readlinkat(dirFd, name.c_str(), target.data(), target.size());
    if (got <= 0) return std::nullopt;
    if (static_cast<std::size_t>(got) < target.size()) {
      target.resize(static_cast<std::size_t>(got));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Where the walk goes on: the link's text in place of its name, in the
// directory that held it, with the names after it. "." is dropped (it is
// no step), ".." kept for the walk to take.
std::string afterLink(const std::string& dir, std::string_view target, const std::vector<std::string>& rest) {
  std::string path = !target.empty() && target.front() == '/' ? std::string("/") : dir;
  std::vector<std::string> parts = componentsOf(target);
  parts.insert(parts.end(), rest.begin(), rest.end());
  for (const std::string& part : parts) {
    if (part != ".") path = joined(path, part);
  }
  return path;
}

// The walk, one name at a time from the root that holds the path, each
// opened with O_NOFOLLOW: a link is read and the walk starts again from
// where it leads, so that a directory swapped for a link between two steps
// is seen as a link. The directory's path stays canonical: ".." is its
// parent, and a walk that climbs out of its root starts again from the
// root that holds where it went, if any.
void walk(BoardRoots& roots, std::string path, bool withName, bool followLastLink, BoardPlace& place) {
  int links = 0;
  for (;;) {
    std::size_t restAt = 0;
    const BoardRoot* root = rootOf(roots, path, withName, restAt);
    if (root == nullptr) {
      place.outside = true;
      return;
    }
    std::vector<std::string> parts = componentsOf(std::string_view(path).substr(restAt));
    std::string name;
    if (withName) {
      name = parts.back();
      parts.pop_back();
    }
    int current = root->fd;
    std::string canonical = root->canonical;
    auto release = [&] {
      if (current != root->fd) closeQuietly(current);
    };
    std::optional<std::string> next;
    for (std::size_t i = 0; i < parts.size() && !next; ++i) {
      const std::string& part = parts[i];
      std::vector<std::string> rest(parts.begin() + static_cast<std::ptrdiff_t>(i) + 1, parts.end());
      if (withName) rest.push_back(name);
      if (part == ".") continue;
      if (part == "..") {
        next = afterLink(parentOf(canonical), "", rest);
        break;
      }
      int opened = ::openat(current, part.c_str(), directoryFlags | O_NOFOLLOW);
      if (opened >= 0) {
        release();
        current = opened;
        canonical = joined(canonical, part);
        continue;
      }
      int error = errno;
      if (error == ELOOP || error == ENOTDIR) {
        if (std::optional<std::string> target = linkText(current, part)) {
          next = afterLink(canonical, *target, rest);
          break;
        }
      }
      release();
      place.error = hostErrorOf(error);
      return;
    }
    if (!next && withName && (name == "." || name == "..")) {
      // Only a link's text ends so: it names a directory, not a file.
      release();
      place.error = hostErrorOf(EISDIR);
      return;
    }
    if (!next && withName) {
      struct stat status;
      place.statError = hostErrorOf(::fstatat(current, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno);
      if (!place.statError) place.status = statusFrom(status);
      if (!place.statError && S_ISLNK(status.st_mode) && followLastLink) {
        if (std::optional<std::string> target = linkText(current, name)) {
          next = afterLink(canonical, *target, {});
          place.throughLink = true;
          place.statError = hostErrorOf(ENOENT);
        }
      }
    }
    if (next) {
      release();
      if (++links > linkLimit) {
        place.error = hostErrorOf(ELOOP);
        return;
      }
      path = std::move(*next);
      continue;
    }
    if (current == root->fd) current = ::fcntl(root->fd, F_DUPFD_CLOEXEC, 0);
    if (current < 0) {
      place.error = lastError();
      return;
    }
    place.directory = BoardDirectory(current, std::move(canonical));
    place.name = std::move(name);
    return;
  }
}

// The kernel's resolution beneath the root: one call for the whole
// directory part, links within the root followed. False where the walk
// must decide (a link out of the root, which may lead into another, or
// no openat2 in this kernel).
bool resolveInKernel(BoardRoots& roots, std::string_view hostPath, bool followLastLink, BoardPlace& place) {
  std::size_t cut = hostPath.rfind('/');
  if (cut == std::string_view::npos) return false;
  std::string_view dir = cut == 0 ? std::string_view("/") : hostPath.substr(0, cut);
  std::string name(hostPath.substr(cut + 1));
  if (name.empty() || name == "." || name == "..") return false;
  std::size_t restAt = 0;
  const BoardRoot* root = rootOf(roots, dir, false, restAt);
  if (root == nullptr) return false;
  std::string_view rest = dir.substr(restAt);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  std::string relative = rest.empty() ? std::string(".") : std::string(rest);
  OpenHow how{};
  how.flags = directoryFlags;
  how.resolve = resolveBeneath | resolveNoMagicLinks;
  long fd = ::syscall(SYS_openat2, root->fd, relative.c_str(), &how, sizeof how);
  if (fd < 0) {
    int error = errno;
    // No openat2 here (an old kernel, or a filter that refuses it): every
    // later resolution walks.
    if (error == ENOSYS || error == EPERM || error == E2BIG) roots.kernelResolves = false;
    if (error == ENOENT || error == ENOTDIR || error == EACCES || error == ENAMETOOLONG) {
      place.error = hostErrorOf(error);
      return true;
    }
    return false;
  }
  int dirFd = static_cast<int>(fd);
  struct stat status;
  int statError = ::fstatat(dirFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  if (statError == 0 && S_ISLNK(status.st_mode) && followLastLink) {
    closeQuietly(dirFd);
    return false;
  }
  place.statError = hostErrorOf(statError);
  if (statError == 0) place.status = statusFrom(status);
  place.directory = BoardDirectory(dirFd, std::string(dir));
  place.name = std::move(name);
  return true;
}

}  // namespace

BoardDirectory::BoardDirectory(BoardDirectory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

BoardDirectory& BoardDirectory::operator=(BoardDirectory&& other) noexcept {
  if (this != &other) {
    closeQuietly(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

BoardDirectory::~BoardDirectory() { closeQuietly(fd_); }

BoardRoots::BoardRoots(const std::vector<HostPath>& directories) {
  for (const HostPath& directory : directories) {
    int fd = ::open(directory.c_str(), directoryFlags);
    if (fd < 0) continue;
    char* real = ::realpath(directory.c_str(), nullptr);
    BoardRoot root;
    root.path = directory;
    root.canonical = real != nullptr ? std::string(real) : root.path;
    ::free(real);
    root.fd = fd;
    roots_.push_back(std::move(root));
  }
}

BoardRoots::~BoardRoots() {
  for (const BoardRoot& root : roots_) closeQuietly(root.fd);
}

BoardPlace placeInBoard(BoardRoots& roots, std::string_view hostPath, bool followLastLink) {
  BoardPlace place;
  if (roots.kernelResolves && resolveInKernel(roots, hostPath, followLastLink, place)) return place;
  place = BoardPlace();
  walk(roots, std::string(hostPath), true, followLastLink, place);
  return place;
}

bool liesInBoard(BoardRoots& roots, std::string_view hostDir) {
  BoardPlace place;
  walk(roots, std::string(hostDir), false, false, place);
  return !place.outside;
}

}  // namespace ordeline
