/*
 * Fills in the path operations that depend on the host, for POSIX: a single root "/", no drives,
 * and std::filesystem for the two questions that need the disk, whose errors from the system come
 * back as values.
 */
#include <filesystem>

#include "host/host_path.h"
#include "host/posix_error.h"

namespace ordeline {

bool isAbsolutePath(std::string_view path) { return !path.empty() && path[0] == hostSeparator; }

std::size_t rootLength(std::string_view path) { return isAbsolutePath(path) ? 1 : 0; }

// Gives "/" whatever it is passed, so normalPath turns even "a" into "/a".
HostPath rootForm(std::string_view) { return HostPath(1, hostSeparator); }

std::map<char, HostPath> hostDriveRoots() { return {}; }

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
