#pragma once

// What the tests ask of the host's files beyond std::filesystem: the
// program's form of a path, and the marks that make a file read-only.

#include <filesystem>

#include "host/host_path.h"

namespace ordeline::testing {

// The path as the program takes it: UTF-8 bytes (on Windows with "\"
// between names, as the program joins them), never the host's wide form.
HostPath hostPathOf(const std::filesystem::path& path);

// A relative path of the tests' own spelling ("/" between names) with the
// host's separator, to join to a host path.
std::string withHostSeparators(std::string path);

// A path below a board in the tests' own spelling: UTF-8 with "/" between
// names, on Windows too.
std::string genericPathOf(const std::filesystem::path& path);

// The path that a HostPath names, for std::filesystem.
std::filesystem::path pathOfHost(const HostPath& path);

// Makes a file read-only as the host marks it: mode 0444 on POSIX, the
// DOS read-only attribute on Windows.
void makeReadOnly(const std::filesystem::path& file);

}  // namespace ordeline::testing
