#pragma once

// Files that a fuzz target lays out on the host for a run to meet: a
// scratch directory of the process's own and the few calls that fill,
// date, list and empty it. None of them is the run's: the run reaches the
// host through its Disk.

#include <string>
#include <string_view>
#include <vector>

#include "host/host_path.h"

namespace ordeline {

// A new directory named `prefix`, the process id and a unique tail, on
// /dev/shm when there is one (the program flushes every rewritten list to
// the disk, which a memory file system makes free), else in the temporary
// directory (on Windows always there). The directories of such processes
// that are gone are removed first: a crashed process cannot remove its
// own. Empty when none can be made.
HostPath makeScratchDirectory(std::string_view prefix);

// Removes the path and everything below it; failures pass unreported.
void removeTree(const HostPath& path);
// Removes everything below a directory, keeping the directory.
void emptyDirectory(const HostPath& directory);
// The directory and those above it that are missing; false when it fails.
bool makeDirectories(const HostPath& directory);

bool isHostDirectory(const HostPath& path);
bool hostPathExists(const HostPath& path);

// The whole file, emptied first; false when it cannot be written.
bool writeWholeFile(const HostPath& file, std::string_view bytes);
// The whole file; empty when it cannot be read.
std::string readWholeFile(const HostPath& file);

// Sets a file's modification time to a local date and time.
bool setLocalModifiedTime(const HostPath& file, int year, int month, int day, int hour, int minute);

// Every file and directory below `directory`, relative and sorted.
std::vector<std::string> treeBelow(const HostPath& directory);

}  // namespace ordeline
