#pragma once

// The drives of a run: each mapped letter's host directory, the drives
// out, and where a path without a drive starts.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "host/host_path.h"

namespace ordeline {

// Upper-case drive letter -> host directory (absolute, existing).
using DriveMap = std::map<char, HostPath>;

struct Drives {
  DriveMap dirs;                              // in normal form, none of them out
  std::map<char, HostPath> canonical;         // dirs with their links resolved
  // Drives whose directory was not there when the run started: they stay
  // out for the run, and their directories are never looked at again.
  std::set<char> out;
  HostPath currentDir;
  HostPath currentRoot;                       // the current drive's directory, or the home
  HostPath currentStart;                      // currentDir as reached from currentRoot
  std::size_t currentDepth = 0;               // components of currentStart below the root
  char currentDrive = 'C';
  mutable std::map<std::string, std::optional<char>> drivesOf;  // driveOf, by normal form
};

// The letters upper-cased, the directories in normal form; `drivesOut`
// left out of the map.
Drives makeDrives(const DriveMap& drives, const HostPath& currentDir, const std::set<char>& drivesOut);

// The mapped drive whose directory holds the host path (the deepest), if any.
// A drive reached through a symbolic link counts for its target too.
// Worked out once per path for the run: it walks the path's links.
std::optional<char> driveOf(const Drives& drives, const HostPath& hostPath);

}  // namespace ordeline
