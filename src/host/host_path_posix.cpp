#include <filesystem>

#include "host/host_path.h"
#include "host/posix_error.h"

namespace ordeline {

CurrentDirectory currentDirectory() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::current_path(error);
  if (error) return CurrentDirectory{HostPath(), hostErrorOf(error.value())};
  return CurrentDirectory{path.native(), HostError{}};
}

std::optional<HostPath> resolvedPath(const HostPath& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) return std::nullopt;
  return resolved.native();
}

}  // namespace ordeline
