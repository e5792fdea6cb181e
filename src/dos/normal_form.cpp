#include "dos/normal_form.h"

#include <optional>

namespace ordeline {

HostPath normalForm(const HostPath& hostPath) {
  // Every path that resolving gives is in normal form already.
  if (isNormalPath(hostPath)) return hostPath;
  if (isAbsolutePath(hostPath)) return normalPath(hostPath);
  CurrentDirectory current = currentDirectory();
  return current.error ? HostPath() : normalPath(joinedPath(current.path, hostPath));
}

HostPath canonicalOr(const HostPath& hostPath) {
  std::optional<HostPath> canonical = resolvedPath(hostPath);
  return canonical ? normalForm(*canonical) : hostPath;
}

}  // namespace ordeline
