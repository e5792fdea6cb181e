/*
 * Works on host paths purely as text, leaning on rootLength and rootForm for what differs between
 * hosts. normalPath makes the form that isNormalPath tests; splitNormalPath, liesWithin, depthOf
 * and pathBelow rely on that form, while joinedPath, parentPath and lastName take a path as it is
 * written. The string_view results point into the caller's path and last only as long as it does.
 */
#include "host/host_path.h"

#include <algorithm>
#include <vector>

namespace ordeline {

bool isNormalPath(std::string_view path) {
  if (!isAbsolutePath(path)) return false;
  std::size_t root = rootLength(path);
  if (path.substr(0, root) != rootForm(path.substr(0, root))) return false;
  if (path.size() == root) return true;
  if (isHostSeparator(path.back())) return false;
  std::size_t start = root;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(hostSeparators, start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    // An empty part means a doubled separator; the last test turns down Windows' forward slash,
    // which separates names but is not the normal form.
    if (part.empty() || part == "." || part == ".." || (end < path.size() && path[end] != hostSeparator)) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

std::optional<PathSplit> splitNormalPath(std::string_view normal) {
  std::size_t cut = normal.find_last_of(hostSeparators);
  if (cut == std::string_view::npos || cut + 1 == normal.size()) return std::nullopt;
  std::size_t root = rootLength(normal);
  // A root keeps its separator: "/a" is cut at 0, short of the root's length 1, and gives "/" and
  // "a"; "/a/b" gives "/a" and "b".
  return PathSplit{normal.substr(0, cut < root ? root : cut), normal.substr(cut + 1)};
}

HostPath joinedPath(std::string_view directory, std::string_view name) {
  if (isAbsolutePath(name) || directory.empty()) return HostPath(name);
  HostPath path(directory);
  if (rootLength(name) > 0) {
    // Rooted but on no drive (Windows' "\x"): the directory's drive.
    path.resize(rootLength(directory));
    while (!path.empty() && isHostSeparator(path.back())) path.pop_back();
    return path + HostPath(name);
  }
  if (!isHostSeparator(path.back())) path += hostSeparator;
  path += name;
  return path;
}

HostPath parentPath(std::string_view path) {
  std::size_t last = path.find_last_of(hostSeparators);
  if (last == std::string_view::npos) return HostPath();
  std::size_t root = rootLength(path);
  // Steps back over a run of separators, but not into the root: "/a//b" gives "/a".
  std::size_t end = last;
  while (end > root && isHostSeparator(path[end - 1])) --end;
  if (end <= root) return HostPath(path.substr(0, root));
  return HostPath(path.substr(0, end));
}

std::string_view lastName(std::string_view path) {
  std::size_t last = path.find_last_of(hostSeparators);
  std::size_t start = last == std::string_view::npos ? 0 : last + 1;
  return path.substr(std::max(start, rootLength(path)));
}

HostPath normalPath(std::string_view absolutePath) {
  std::size_t root = rootLength(absolutePath);
  std::vector<std::string_view> names;
  std::size_t start = root;
  while (start <= absolutePath.size()) {
    std::size_t end = absolutePath.find_first_of(hostSeparators, start);
    if (end == std::string_view::npos) end = absolutePath.size();
    std::string_view name = absolutePath.substr(start, end - start);
    if (name == "..") {
      // "/a/./b/../c" collects a and b, drops b here, adds c and becomes "/a/c".
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  HostPath normal = rootForm(absolutePath.substr(0, root));
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) normal += hostSeparator;
    normal += names[i];
  }
  return normal;
}

bool liesWithin(std::string_view path, std::string_view root) {
  if (root.empty()) return true;
  if (path.substr(0, root.size()) != root) return false;
  // The byte after the prefix must be a separator, or "/ab" would lie within "/a"; a root such as
  // "/" already ends in one.
  return path.size() == root.size() || isHostSeparator(root.back()) || isHostSeparator(path[root.size()]);
}

std::size_t depthOf(std::string_view normal) {
  std::size_t depth = 0;
  std::size_t root = rootLength(normal);
  // Starts on the root's own final separator, which stands for the first name: "/a/b" counts at 0
  // and 2, and "/" counts nothing.
  for (std::size_t i = root > 0 ? root - 1 : 0; i < normal.size(); ++i) {
    if (isHostSeparator(normal[i]) && i + 1 < normal.size()) ++depth;
  }
  return depth;
}

std::string_view pathBelow(std::string_view path, std::string_view root) {
  // The caller must know that path lies within root; substr throws when root is the longer one.
  std::string_view rest = path.substr(root.size());
  while (!rest.empty() && isHostSeparator(rest.front())) rest.remove_prefix(1);
  return rest;
}

}  // namespace ordeline
