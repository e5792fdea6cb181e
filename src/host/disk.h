#pragma once

// Every file operation the program asks of the host, as one table of
// calls. The program holds a Disk and never the host's calls themselves:
// a test gives it a disk in memory or one that fails on demand, and a port
// to another host brings its own table. Each call answers with a HostError
// instead of throwing; what an answer means for the board is the caller's.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_error.h"
#include "host/host_path.h"

namespace ordeline {

// `unknown` only in a directory listing whose host did not say.
enum class EntryType : unsigned char { regular, directory, link, other, unknown };

struct FileStatus {
  EntryType type = EntryType::other;
  std::uint32_t permissions = 0;  // the mode bits 07777
  std::int64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t links = 0;  // how many names the file has
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::uint32_t user = 0;
  std::uint32_t group = 0;
};

// A file or directory that a Disk has open; what the handle means is the
// Disk's own business.
struct File {
  int handle = -1;
  bool isOpen() const { return handle >= 0; }
};

struct Opened {
  File file;
  HostError error;
};

struct StatusAnswer {
  FileStatus status;
  HostError error;
};

struct ReadAnswer {
  std::size_t size = 0;  // bytes delivered; 0 at the end of the file
  HostError error;
};

// The permissions asked for by mayAccess, for the program's effective user.
enum Access : unsigned { readAccess = 4, writeAccess = 2, searchAccess = 1 };

// How openIn opens a file for writing.
struct WriteOpening {
  enum class Way { keeping, emptying, writeOnly };
  Way way = Way::keeping;      // keeping: read and write, the bytes stay
  bool createNew = false;      // only a name that is not there, created
  std::uint32_t permissions = 0666;  // of a created file, less the creation mask
};

// One name of a directory listing, with what the listing says of it.
struct ListedEntry {
  std::string_view name;
  EntryType type = EntryType::unknown;
  std::uint64_t inode = 0;
};
using ListedEntryVisitor = std::function<void(const ListedEntry& entry)>;

struct Disk {
  // Opens an existing file for reading, links followed; never waits on a pipe.
  std::function<Opened(const HostPath& path)> openForReading;
  // The same, but as any program opens what its user names: a pipe is waited on.
  std::function<Opened(const HostPath& path)> openWaitingForReading;
  // Opens a directory for looking names up in it.
  std::function<Opened(const HostPath& path)> openDirectory;
  // Opens `name` in an open directory for writing, never through a link.
  std::function<Opened(File directory, const std::string& name, const WriteOpening& how)> openIn;
  // The next bytes of the file, as many as one read of the host gives.
  std::function<ReadAnswer(File file, char* into, std::size_t size)> read;
  // Bytes from `offset`, as many as one read of the host gives.
  std::function<ReadAnswer(File file, std::int64_t offset, char* into, std::size_t size)> readAt;
  // All of the bytes at the file's position, or a failure.
  std::function<HostError(File file, const char* bytes, std::size_t size)> write;
  // Moves the position of the file to `offset`.
  std::function<HostError(File file, std::int64_t offset)> seek;
  // Cuts the file to `size` bytes.
  std::function<HostError(File file, std::int64_t size)> truncate;
  // Makes what was written to the file last on the medium.
  std::function<HostError(File file)> sync;
  // Makes the directory's latest renames and removals last; failures pass unreported.
  std::function<void(File directory)> syncDirectory;
  // Closes the file or directory; the data handed over stays handed over.
  std::function<HostError(File file)> close;
  // The status of an open file or directory.
  std::function<StatusAnswer(File file)> statusOfOpen;
  // The status of what a path names, links followed.
  std::function<StatusAnswer(const HostPath& path)> status;
  // The status of what a path names, a link as a link.
  std::function<StatusAnswer(const HostPath& path)> linkStatus;
  // The status of `name` in an open directory, links followed.
  std::function<StatusAnswer(File directory, const std::string& name)> statusIn;
  // The status of `name` in an open directory, a link as a link.
  std::function<StatusAnswer(File directory, const std::string& name)> linkStatusIn;
  // Whether the program's effective user has the Access bits on the path.
  std::function<HostError(const HostPath& path, unsigned access)> mayAccess;
  // Whether the path names a directory that can be opened and searched.
  std::function<bool(const HostPath& path)> opensAsDirectory;
  // Removes `name` from an open directory, a link as a link.
  std::function<HostError(File directory, const std::string& name)> removeIn;
  // Renames `from` over `to`, both in the same open directory.
  std::function<HostError(File directory, const std::string& from, const std::string& to)> renameIn;
  // Gives the file `from` the second name `to`, both in the same open
  // directory; a name that is taken answers exists.
  std::function<HostError(File directory, const std::string& from, const std::string& to)> linkIn;
  // Sets the permission bits of an open file.
  std::function<HostError(File file, std::uint32_t permissions)> setPermissions;
  // Gives an open file an owner (or keeps it, with none) and a group.
  std::function<HostError(File file, std::optional<std::uint32_t> user, std::uint32_t group)> setOwner;
  // Visits each name of a directory but "." and "..", in the host's order.
  // A failure part-way leaves the names visited so far.
  std::function<HostError(const HostPath& directory, const ListedEntryVisitor& visit)> listDirectory;
  // The bytes free for the program on the volume that holds the path; 0
  // when the host cannot tell.
  std::function<std::uint64_t(const HostPath& path)> freeBytes;
  // Whether the program runs with the host's full privilege (root).
  std::function<bool()> privileged;
  // The permission bits that a new file gets from 0666 by the creation mask.
  std::function<std::uint32_t()> newFilePermissions;

  // The walk beneath the board's directories (board_root.h).
  // A directory opened only to reach names beneath it: no read permission needed.
  std::function<Opened(const HostPath& path)> reachDirectory;
  // The same for `name` in an open directory, never through a link (a link
  // answers tooManyLinks or notDirectory).
  std::function<Opened(File directory, const std::string& name)> reachDirectoryIn;
  // The directory `relative` beneath an open one in one call, following
  // links only while they stay beneath it; unsupported where the host cannot.
  std::function<Opened(File directory, const std::string& relative)> reachBeneath;
  // The text of the link `name` in an open directory; nothing when it is none.
  std::function<std::optional<std::string>(File directory, const std::string& name)> linkText;
  // A second handle of an open file or directory, closed on its own.
  std::function<Opened(File file)> duplicate;
  // An existing path with every link resolved; nothing when it cannot be.
  std::function<std::optional<HostPath>(const HostPath& path)> canonicalPath;
};

// The host's own files: disk_posix.cpp, or win32_disk.cpp on Windows.
Disk hostDisk();

// readAt again until `size` bytes, the end of the file or a failure.
ReadAnswer readFullyAt(Disk& disk, File file, std::int64_t offset, char* into, std::size_t size);

// The whole file, waited on as openWaitingForReading does; Failure with the
// host's words when it cannot be read.
std::string readHostFile(Disk& disk, const HostPath& file);

}  // namespace ordeline
