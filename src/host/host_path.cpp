#include "host/host_path.h"

#include <vector>

namespace ordeline {

bool isAbsolutePath(std::string_view path) { return !path.empty() && path[0] == hostSeparator; }

HostPath joinedPath(std::string_view directory, std::string_view name) {
  if (isAbsolutePath(name) || directory.empty()) return HostPath(name);
  HostPath path(directory);
  if (path.back() != hostSeparator) path += hostSeparator;
  path += name;
  return path;
}

HostPath parentPath(std::string_view path) {
  std::size_t last = path.rfind(hostSeparator);
  if (last == std::string_view::npos) return HostPath();
  std::size_t end = last;
  while (end > 0 && path[end - 1] == hostSeparator) --end;
  if (end == 0) return HostPath(1, hostSeparator);
  return HostPath(path.substr(0, end));
}

std::string_view lastName(std::string_view path) {
  std::size_t last = path.rfind(hostSeparator);
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

HostPath normalPath(std::string_view absolutePath) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (start <= absolutePath.size()) {
    std::size_t end = absolutePath.find(hostSeparator, start);
    if (end == std::string_view::npos) end = absolutePath.size();
    std::string_view name = absolutePath.substr(start, end - start);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  HostPath normal;
  for (std::string_view name : names) {
    normal += hostSeparator;
    normal += name;
  }
  if (normal.empty()) normal += hostSeparator;
  return normal;
}

bool liesWithin(std::string_view path, std::string_view root) {
  if (root.empty()) return true;
  if (path.substr(0, root.size()) != root) return false;
  return path.size() == root.size() || root.back() == hostSeparator || path[root.size()] == hostSeparator;
}

std::size_t depthOf(std::string_view normal) {
  std::size_t depth = 0;
  for (std::size_t i = 0; i < normal.size(); ++i) {
    if (normal[i] == hostSeparator && i + 1 < normal.size()) ++depth;
  }
  return depth;
}

std::string_view pathBelow(std::string_view path, std::string_view root) {
  std::string_view rest = path.substr(root.size());
  while (!rest.empty() && rest.front() == hostSeparator) rest.remove_prefix(1);
  return rest;
}

}  // namespace ordeline
