#pragma once

// The board: its home (the current directory) and the host directory of
// each mapped drive, each opened once as the run starts. Every file the run
// writes, creates, renames or removes is reached beneath one of them, one
// directory descriptor to the next, never by its path: a link planted in
// the board, or a directory swapped for one during the run, cannot take a
// write out of the board. Links between the board's own directories are
// followed. Reading is not held to the board.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/disk.h"
#include "text/failure.h"

namespace ordeline {

// A change refused because the file lies outside the board.
struct LeadsOutside : Failure {
  using Failure::Failure;
};

// A directory of the board, held open (only to reach names beneath it)
// until the object goes.
class BoardDirectory {
 public:
  BoardDirectory() = default;
  BoardDirectory(std::shared_ptr<Disk> disk, int fd, std::string path)
      : disk_(std::move(disk)), fd_(fd), path_(std::move(path)) {}
  BoardDirectory(BoardDirectory&& other) noexcept;
  BoardDirectory& operator=(BoardDirectory&& other) noexcept;
  BoardDirectory(const BoardDirectory&) = delete;
  BoardDirectory& operator=(const BoardDirectory&) = delete;
  ~BoardDirectory();

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  File file() const { return File{fd_}; }
  // Its host path: for the program's own bookkeeping and messages only.
  const std::string& path() const { return path_; }

 private:
  std::shared_ptr<Disk> disk_;  // the disk that opened it, which closes it
  int fd_ = -1;
  std::string path_;
};

struct BoardRoot {
  std::string path;       // as the run was given it, in normal form
  std::string canonical;  // every link resolved
  int fd = -1;
};

// The roots, open for the whole run.
class BoardRoots {
 public:
  // Directories that cannot be opened are no part of the board.
  explicit BoardRoots(const std::vector<HostPath>& directories, Disk disk = hostDisk());
  ~BoardRoots();
  BoardRoots(const BoardRoots&) = delete;
  BoardRoots& operator=(const BoardRoots&) = delete;

  const std::vector<BoardRoot>& roots() const { return roots_; }
  // The disk the board is reached on; its directories stay open on it.
  const std::shared_ptr<Disk>& disk() const { return disk_; }

  // Whether the kernel is asked to keep each resolution beneath its root
  // (openat2); without it, or where the kernel refuses that, every name is
  // walked by the program. Tests turn it off to try the walk.
  bool kernelResolves = true;

 private:
  std::shared_ptr<Disk> disk_;
  std::vector<BoardRoot> roots_;
};

// Where a host path lies in the board.
struct BoardPlace {
  bool outside = false;       // reached only by leaving the board: nothing below is set
  HostError error;            // of reaching its directory; none when reached
  BoardDirectory directory;   // the directory that holds it, open
  std::string name;           // its name in that directory
  bool throughLink = false;   // the path's last name was a link, followed to here
  HostError statError{HostErrorKind::missing};  // of lstat-ing `name` in `directory`
  FileStatus status;          // when there is no statError
};

// The place of a host path (absolute, in normal form). With
// `followLastLink` a last name that is a link is followed to its target,
// whether that exists or not; without it the link itself is the place.
BoardPlace placeInBoard(BoardRoots& roots, std::string_view hostPath, bool followLastLink);

// Whether a host directory lies in the board, every link resolved.
bool liesInBoard(BoardRoots& roots, std::string_view hostDir);

}  // namespace ordeline
