#pragma once

// A disk for a run that changes nothing: it stands over another disk and
// keeps every change in memory, so that the run takes the same steps as a
// real one and reads back what it wrote, while the host stays as it was.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/disk.h"

namespace ordeline {

// A file the run changed, by the host path of its directory (every link
// resolved) and its name.
struct ChangedFile {
  bool removed = false;    // gone for the run, whatever the host holds
  bool onHost = false;     // the host has a file of this name: its status stands
  std::string bytes;
  std::uint32_t permissions = 0644;  // of a file the host lacks, or as the run set them
  bool ownPermissions = false;       // set by the run: they stand over the host's
  std::uint32_t user = 0;
  std::uint32_t group = 0;
};

// What a DryRunDisk holds: shared by the disk and the run that shows it.
struct DryRunFiles {
  std::map<std::string, ChangedFile> files;
  // Host directories by their names as given, every link resolved.
  std::map<std::string, std::string> resolved;
  // How the inner disk resolves a path's links.
  std::function<std::optional<HostPath>(const HostPath& path)> canonical;
};

// Over `inner`, which it never changes. Calls on files it holds:
//   openIn        refused as the host refuses (the file's or directory's
//                 permission for the effective user, an exclusive create
//                 over a name that is there, a missing name), then held in
//                 memory; a kept file's bytes are the host's until changed
//   write, truncate, seek, read, readAt, close   on the bytes in memory
//   sync, syncDirectory, setPermissions, setOwner   noted, nothing more
//   removeIn, renameIn   refused where the directory refuses; in memory
//   openForReading, status, linkStatus, statusIn, linkStatusIn   see what
//                 the run wrote or removed; the host's status stands for a
//                 file it has
//   openDirectory, reachDirectory, reachDirectoryIn, reachBeneath, duplicate
//                 the inner disk's, noting where each directory lies
// Everything else (listings, free space, access, opening directories) is
// the inner disk's: a listing does not show the run's changes.
Disk dryRunDisk(Disk inner, std::shared_ptr<DryRunFiles> files);

// The bytes the run left at a host path; nothing where it wrote none there
// or removed the file.
std::optional<std::string> writtenAt(DryRunFiles& files, const HostPath& path);

}  // namespace ordeline
