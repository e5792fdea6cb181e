#include "host/board_root.h"

#include <cstdint>
#include <optional>

#include "host/host_path.h"

namespace ordeline {

namespace {

// As many links as the kernel follows in one path.
constexpr int linkLimit = 40;

void closeQuietly(Disk& disk, int fd) {
  if (fd >= 0) disk.close(File{fd});
}

// Whether `path` is `dir` or lies below it (both absolute and normal).
// The length of `dir` as a prefix of `path`, or nothing.
std::optional<std::size_t> prefixLength(std::string_view path, std::string_view dir) {
  if (!path.starts_with(dir)) return std::nullopt;
  // A root ends in its separator.
  bool root = dir.size() == rootLength(dir);
  if (!root && path.size() != dir.size() && !isHostSeparator(path[dir.size()])) return std::nullopt;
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
      if (needName && path.find_first_not_of(hostSeparators, *length) == std::string_view::npos) continue;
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
    std::size_t end = path.find_first_of(hostSeparators, start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Where the walk goes on: the link's text in place of its name, in the
// directory that held it, with the names after it. "." is dropped (it is
// no step), ".." kept for the walk to take.
std::string afterLink(const std::string& dir, std::string_view target, const std::vector<std::string>& rest) {
  // A target from a root starts there; on Windows one without a drive is
  // on the drive of the link.
  std::size_t root = rootLength(target);
  std::string path = root > 0 ? joinedPath(dir, target.substr(0, root)) : dir;
  std::vector<std::string> parts = componentsOf(target.substr(root));
  parts.insert(parts.end(), rest.begin(), rest.end());
  for (const std::string& part : parts) {
    if (part != ".") path = joinedPath(path, part);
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
  Disk& disk = *roots.disk();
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
      if (current != root->fd) closeQuietly(disk, current);
    };
    std::optional<std::string> next;
    for (std::size_t i = 0; i < parts.size() && !next; ++i) {
      const std::string& part = parts[i];
      std::vector<std::string> rest(parts.begin() + static_cast<std::ptrdiff_t>(i) + 1, parts.end());
      if (withName) rest.push_back(name);
      if (part == ".") continue;
      if (part == "..") {
        next = afterLink(parentPath(canonical), "", rest);
        break;
      }
      Opened opened = disk.reachDirectoryIn(File{current}, part);
      if (!opened.error) {
        release();
        current = opened.file.handle;
        canonical = joinedPath(canonical, part);
        continue;
      }
      if (opened.error.is(HostErrorKind::tooManyLinks) || opened.error.is(HostErrorKind::notDirectory)) {
        if (std::optional<std::string> target = disk.linkText(File{current}, part)) {
          next = afterLink(canonical, *target, rest);
          break;
        }
      }
      release();
      place.error = opened.error;
      return;
    }
    if (!next && withName && (name == "." || name == "..")) {
      // Only a link's text ends so: it names a directory, not a file.
      release();
      place.error = HostError{HostErrorKind::isDirectory};
      return;
    }
    if (!next && withName) {
      StatusAnswer status = disk.linkStatusIn(File{current}, name);
      place.statError = status.error;
      if (!place.statError) place.status = status.status;
      if (!place.statError && status.status.type == EntryType::link && followLastLink) {
        if (std::optional<std::string> target = disk.linkText(File{current}, name)) {
          next = afterLink(canonical, *target, {});
          place.throughLink = true;
          place.statError = HostError{HostErrorKind::missing};
        }
      }
    }
    if (next) {
      release();
      if (++links > linkLimit) {
        place.error = HostError{HostErrorKind::tooManyLinks};
        return;
      }
      path = std::move(*next);
      continue;
    }
    if (current == root->fd) {
      Opened copy = disk.duplicate(File{root->fd});
      if (copy.error) {
        place.error = copy.error;
        return;
      }
      current = copy.file.handle;
    }
    place.directory = BoardDirectory(roots.disk(), current, std::move(canonical));
    place.name = std::move(name);
    return;
  }
}

// The kernel's resolution beneath the root: one call for the whole
// directory part, links within the root followed. False where the walk
// must decide (a link out of the root, which may lead into another, or
// no openat2 in this kernel).
bool resolveInKernel(BoardRoots& roots, std::string_view hostPath, bool followLastLink, BoardPlace& place) {
  std::optional<PathSplit> split = splitNormalPath(hostPath);
  if (!split) return false;
  std::string_view dir = split->directory;
  std::string name(split->name);
  if (name == "." || name == "..") return false;
  std::size_t restAt = 0;
  const BoardRoot* root = rootOf(roots, dir, false, restAt);
  if (root == nullptr) return false;
  std::string_view rest = dir.substr(restAt);
  while (!rest.empty() && isHostSeparator(rest.front())) rest.remove_prefix(1);
  std::string relative = rest.empty() ? std::string(".") : std::string(rest);
  Disk& disk = *roots.disk();
  Opened opened = disk.reachBeneath(File{root->fd}, relative);
  if (opened.error) {
    const HostError& error = opened.error;
    // Not on this host: every later resolution walks.
    if (error.is(HostErrorKind::unsupported)) roots.kernelResolves = false;
    if (error.is(HostErrorKind::missing) || error.is(HostErrorKind::notDirectory) ||
        error.is(HostErrorKind::denied) || error.is(HostErrorKind::nameTooLong)) {
      place.error = error;
      return true;
    }
    return false;
  }
  int dirFd = opened.file.handle;
  StatusAnswer status = disk.linkStatusIn(opened.file, name);
  if (!status.error && status.status.type == EntryType::link && followLastLink) {
    closeQuietly(disk, dirFd);
    return false;
  }
  place.statError = status.error;
  if (!status.error) place.status = status.status;
  place.directory = BoardDirectory(roots.disk(), dirFd, std::string(dir));
  place.name = std::move(name);
  return true;
}

}  // namespace

BoardDirectory::BoardDirectory(BoardDirectory&& other) noexcept
    : disk_(std::move(other.disk_)), fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

BoardDirectory& BoardDirectory::operator=(BoardDirectory&& other) noexcept {
  if (this != &other) {
    if (disk_) closeQuietly(*disk_, fd_);
    disk_ = std::move(other.disk_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

BoardDirectory::~BoardDirectory() {
  if (disk_) closeQuietly(*disk_, fd_);
}

BoardRoots::BoardRoots(const std::vector<HostPath>& directories, Disk disk)
    : disk_(std::make_shared<Disk>(std::move(disk))) {
  for (const HostPath& directory : directories) {
    Opened opened = disk_->reachDirectory(directory);
    if (opened.error) continue;
    BoardRoot root;
    root.path = directory;
    root.canonical = disk_->canonicalPath(root.path).value_or(root.path);
    root.fd = opened.file.handle;
    roots_.push_back(std::move(root));
  }
}

BoardRoots::~BoardRoots() {
  for (const BoardRoot& root : roots_) closeQuietly(*disk_, root.fd);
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
