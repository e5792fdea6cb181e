/*
 * Turns paths between the std::filesystem form, HostPath bytes and the tests' spelling with "/",
 * and marks files read-only. On Windows the text passes through UTF-8 by way of u8string;
 * elsewhere the path's own string is taken as it stands. hostPathOf and pathOfHost go opposite
 * ways, and makeReadOnly names its file through the former when it throws.
 */
#include "support/host_files.h"

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ordeline::testing {

HostPath hostPathOf(const std::filesystem::path& path) {
#ifdef _WIN32
  // A path from the root of no drive (as CMake names the source folder) is
  // on the current drive, which Wine maps to the Linux root.
  std::filesystem::path whole = path.has_root_directory() && !path.has_root_name() ? std::filesystem::absolute(path) : path;
  std::u8string bytes = whole.make_preferred().u8string();
  return HostPath(bytes.begin(), bytes.end());
#else
  return path.string();
#endif
}

std::string withHostSeparators(std::string path) {
  for (char& c : path) {
    if (c == '/') c = hostSeparator;
  }
  return path;
}

std::string genericPathOf(const std::filesystem::path& path) {
#ifdef _WIN32
  std::u8string bytes = path.generic_u8string();
  return std::string(bytes.begin(), bytes.end());
#else
  return path.string();
#endif
}

std::filesystem::path pathOfHost(const HostPath& path) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
  return std::filesystem::path(path);
#endif
}

void makeReadOnly(const std::filesystem::path& file) {
#ifdef _WIN32
  // SetFileAttributesW replaces the whole set, so the present attributes are read first and kept
  // beside the new one.
  DWORD attributes = ::GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !::SetFileAttributesW(file.c_str(), attributes | FILE_ATTRIBUTE_READONLY)) {
    throw std::runtime_error("cannot make " + hostPathOf(file) + " read-only");
  }
#else
  std::filesystem::permissions(file, std::filesystem::perms(0444));
#endif
}

}  // namespace ordeline::testing
