#include "dos/normal_form.h"

#include <optional>

namespace ordeline {

namespace {

// Whether a path is in normal form already, as every path that resolving
// gives is: absolute, no empty, "." or ".." component, no final separator.
bool isNormalForm(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() == 1) return true;
  if (path.back() == '/') return false;
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

HostPath normalForm(const HostPath& hostPath) {
  if (isNormalForm(hostPath)) return hostPath;
  if (isAbsolutePath(hostPath)) return normalPath(hostPath);
  CurrentDirectory current = currentDirectory();
  return current.error ? HostPath() : normalPath(joinedPath(current.path, hostPath));
}

HostPath canonicalOr(const HostPath& hostPath) {
  std::optional<HostPath> canonical = resolvedPath(hostPath);
  return canonical ? normalForm(*canonical) : hostPath;
}

}  // namespace ordeline
