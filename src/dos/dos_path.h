#pragma once

// DOS paths on the host, as one object for the run: the drives (see
// drive_map.h), the directory cache that lives for the run (see
// directory_cache.h), the resolving of a path through them (see
// path_resolver.h) and the files held open.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/directory_cache.h"
#include "dos/dos_name.h"
#include "dos/drive_map.h"
#include "dos/open_files.h"
#include "dos/path_resolver.h"
#include "host/board_root.h"
#include "host/disk.h"

namespace ordeline {

// Moved, never copied: what it learnt of the host's directories is the
// run's alone.
class DosPaths {
 public:
  // `drivesOut`: drives whose directory was not there when the run started.
  // They stay out for the run, failing every open as an unmapped drive does,
  // and their directories are never looked at again.
  // Every look at the host's files goes to `disk`.
  DosPaths(DriveMap drives, HostPath currentDir, std::set<char> drivesOut = {}, Disk disk = hostDisk());

  // The host path of the existing file or directory that a DOS path names.
  // Throws Failure for an unmapped drive, an invalid name or a missing one;
  // its message is the DOS path, a colon and the reason, so that callers can
  // put their verb in front ("cannot open " + what()).
  HostPath findExisting(std::string_view dosPath);

  // The host path at which a file of that DOS path is created or opened for
  // writing: the existing entry when there is one, otherwise the name as
  // written in its (existing) directory. Throws Failure otherwise.
  HostPath findForCreating(std::string_view dosPath);

  // The program's own creations and deletions keep the cache true.
  void noteCreated(const HostPath& hostPath) { cache_.noteCreated(hostPath); }
  void noteRemoved(const HostPath& hostPath) { cache_.noteRemoved(hostPath); }
  // The program wrote to a file (its size or time may have changed).
  void noteWritten(const HostPath& hostPath) { cache_.noteWritten(hostPath); }
  // Whether the directory cache knows that a host path names nothing: its
  // directory is cached, was read, and holds no such name.
  bool isKnownMissing(const HostPath& hostPath) const { return cache_.isKnownMissing(hostPath); }
  // A number that changes whenever the program creates, deletes or writes
  // a file in the cached directory, or reads the directory afresh; nothing
  // when the directory is not cached.
  std::optional<std::uint64_t> versionOf(const HostPath& hostDir) const { return cache_.versionOf(hostDir); }

  // The names in a host directory, in byte order (cached, see directory_cache.h).
  // Empty when it cannot be read. Valid until the next look-up.
  const NameList& namesIn(const HostPath& hostDir);
  // The low 32 bits of their inode numbers, name by name (0 for a name the
  // program created): stat-ing a directory's files in this order walks the
  // file system's inode tables in order.
  const std::vector<std::uint32_t>& inodesIn(const HostPath& hostDir);

  // What the cached reading of its directory says a host path is, without
  // asking the host again; unknown when its directory is not cached or the
  // file system did not say (a symbolic link among them).
  using EntryKind = ordeline::EntryKind;
  EntryKind kindOf(const HostPath& hostPath) const { return cache_.kindOf(hostPath); }
  // findExisting and kindOf in one, the host path as text: nullopt where
  // findExisting throws. The entry check asks this of every entry.
  std::optional<std::string> findEntry(std::string_view dosPath, EntryKind& kind);
  // findEntry of `directory` + `name` without joining them first.
  std::optional<std::string> findEntryIn(std::string_view directory, std::string_view name, EntryKind& kind);
  // findEntry for a caller that needs the host path only where the kind is
  // unknown: a privileged run's entry check.
  std::optional<FoundEntry> findKind(std::string_view dosPath);
  std::optional<FoundEntry> findKindIn(std::string_view directory, std::string_view name);
  // Whether the effective user is root, who may read any file whatever its
  // permission bits.
  bool privileged() const { return privileged_; }

  // Files the program holds open: DOS refuses to delete those.
  void noteOpened(const HostPath& hostPath) { ordeline::noteOpened(open_, hostPath); }
  void noteClosed(const HostPath& hostPath) { ordeline::noteClosed(open_, hostPath); }
  bool isOpen(const HostPath& hostPath) const { return ordeline::isOpen(open_, hostPath); }

  // The mapped drive whose directory holds the host path (the deepest), if any.
  // A drive reached through a symbolic link counts for its target too.
  // Worked out once per path for the run: it walks the path's links.
  std::optional<char> driveOf(const HostPath& hostPath) const { return ordeline::driveOf(drives_, hostPath); }
  // The bytes free to the program on the file system of a host directory,
  // 0 when the host cannot tell; asked of the host once per directory.
  std::uint64_t freeBytesOf(const HostPath& hostDir);
  // The current drive's letter: the drive holding the current directory, or C.
  char currentDrive() const { return drives_.currentDrive; }
  const HostPath& currentDir() const { return drives_.currentDir; }
  const DriveMap& drives() const { return drives_.dirs; }
  // The board's directories, opened as the paths were made: every change
  // to a file is made beneath them.
  BoardRoots& board() { return *board_; }
  // The host's files, as the file layer reaches them.
  Disk& disk() { return disk_; }
  // Puts another disk over the same files in its place: one that fails on
  // demand, in tests. The board's directories stay open on the first.
  void setDisk(Disk disk) {
    disk_ = std::move(disk);
    privileged_ = disk_.privileged();
  }

 private:
  PathContext context() { return PathContext{drives_, cache_, disk_, lastDirectory_}; }

  // First of the members: the others are made with it.
  Disk disk_ = hostDisk();
  Drives drives_;
  DirectoryCache cache_;
  std::optional<LastDirectory> lastDirectory_;
  std::map<std::string, std::uint64_t> freeBytes_;  // freeBytesOf, by normal form
  bool privileged_ = false;
  std::shared_ptr<BoardRoots> board_;
  OpenFiles open_;
};

// The host path that a DOS path stands for, there or not: resolved as far as
// its directories are found, and its other names added as written. Nothing
// when its drive is not mapped or is out. For messages that point the sysop
// at a file.
std::optional<std::string> hostPathFor(DosPaths& paths, std::string_view dosPath);

}  // namespace ordeline
