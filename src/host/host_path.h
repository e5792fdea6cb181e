#pragma once

// A path on the host in UTF-8 bytes, and the few operations on it that
// need no look at the disk. The separator is named in one place, so that a
// host that writes paths another way changes only these.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_error.h"

namespace ordeline {

// Turned into the host's own form only inside a Disk.
using HostPath = std::string;

#ifdef _WIN32
// Windows takes either slash; the paths the program makes use the back one.
constexpr char hostSeparator = '\\';
constexpr std::string_view hostSeparators = "\\/";
#else
constexpr char hostSeparator = '/';
constexpr std::string_view hostSeparators = "/";
#endif

constexpr bool isHostSeparator(char c) { return hostSeparators.find(c) != std::string_view::npos; }

// Whether the path starts at the host's root.
bool isAbsolutePath(std::string_view path);

// How many bytes of the path its root takes: "/" on POSIX; "C:\",
// "\\server\share\" or a lone "\" (the current drive's root) on Windows;
// 0 for a relative path.
std::size_t rootLength(std::string_view path);

// The root in normal form (the host's separator, a final one).
HostPath rootForm(std::string_view root);

// Whether the path is in the form normalPath gives.
bool isNormalPath(std::string_view path);

// A normal path cut at its last separator: the directory that holds the
// last name (a root whole) and that name; nothing for a root or a
// relative path.
struct PathSplit {
  std::string_view directory;
  std::string_view name;
};
std::optional<PathSplit> splitNormalPath(std::string_view normal);

// `name` (a name or a relative path) in the directory `directory`; an
// absolute `name` stands alone, an empty directory adds nothing.
HostPath joinedPath(std::string_view directory, std::string_view name);

// The directory that holds the last name: "/a/b" -> "/a", "/a" -> "/",
// "a" -> "". A path that ends in a separator is its own parent ("a/b/" ->
// "a/b").
HostPath parentPath(std::string_view path);

// The last name, empty when the path ends in a separator.
std::string_view lastName(std::string_view path);

// An absolute path without empty, "." or ".." names and without a final
// separator ("/" itself aside); ".." at the root stays at the root.
HostPath normalPath(std::string_view absolutePath);

// Whether `path` is `root` or lies below it, name by name (both normal).
bool liesWithin(std::string_view path, std::string_view root);

// How many names a normal path holds below the root.
std::size_t depthOf(std::string_view normal);

// The names of `path` below `root`, which it lies within, as a relative
// path ("" when it is the root itself).
std::string_view pathBelow(std::string_view path, std::string_view root);

// The host's own drives by upper-case letter, each the root of one that is
// there: a board whose settings map no drive has them as its own. None on
// POSIX, which has no drives.
std::map<char, HostPath> hostDriveRoots();

// What the host says the current directory is.
struct CurrentDirectory {
  HostPath path;
  HostError error;
};
CurrentDirectory currentDirectory();

// The path with every link resolved as far as its names exist, the rest
// added as written; nothing when the host fails to resolve it.
std::optional<HostPath> resolvedPath(const HostPath& path);

}  // namespace ordeline
