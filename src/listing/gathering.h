#pragma once

// The facts of a directory's files for an all-files listing (name, kind,
// size, local modification time), and their gathering ahead of time: an
// area's directory is read while its entries are checked, on a thread of
// its own, so that the listing asked for afterwards need not wait for a
// stat of every file. Facts gathered ahead are used only while the program
// has neither changed that directory nor read it afresh since. One thread
// serves the whole run, one directory at a time.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dos/dos_path.h"
#include "listing/dir_line.h"
#include "text/date_order.h"

namespace ordeline {

// A regular file (a link's target counts) whose host name is no valid 8.3
// name: DOS cannot see it, so that no listing shows it.
struct HostOnlyFile {
  std::string name;  // the host name as it stands
  std::uint64_t size = 0;
};

// The host names of a directory that its listing shows, in listing order:
// byte order of the upper-cased names, the first of 8.3 names equal but for
// case (other names are kept: DOS sees none of them); with their inode
// numbers' low bits. From the directory cache.
struct ListingNames {
  NameList names;
  std::vector<std::uint32_t> inodes;
};
ListingNames listingNames(DosPaths& paths, const HostPath& hostDir);

// The UTC offset of days met lately, or offsetChanges: the memory of local
// time that the threads gathering a listing share, so that a file's date
// costs no asking of the host's local time. A slot a day by the day's low bits, the day in the
// high half and its offset in the low: one atomic word, read and written
// whole by any thread, and no chase through a hash table.
struct LocalDays {
  static constexpr std::size_t slots = 16384;
  static constexpr std::uint64_t empty = std::uint64_t{0x80000000u} << 32;  // a day never kept
  std::array<std::atomic<std::uint64_t>, slots> known;
  LocalDays() {
    for (std::atomic<std::uint64_t>& slot : known) slot.store(empty, std::memory_order_relaxed);
  }
};

// The facts of those of the names that DOS would list, in their order.
// Asks the disk and local time only, never the cache: any thread
// may run it. `localDays`, when given, serves every thread it starts.
// `hostOnly`, when given, gets the names' HostOnlyFiles, in their order.
std::vector<ListedFile> listedFiles(Disk& disk, const HostPath& hostDir, const ListingNames& names,
                                    LocalDays* localDays = nullptr, std::vector<HostOnlyFile>* hostOnly = nullptr);

// Adds the facts of one file (`path` a whole host path), unless DOS
// would not list it.
bool addListedFile(Disk& disk, std::vector<ListedFile>& files, const HostPath& path, std::string_view name);

// The gathering ahead, one directory at a time, on a thread that lives as
// long as this. Not to be moved or copied: its thread works on its members.
class DirectoryGathering {
 public:
  DirectoryGathering() = default;
  DirectoryGathering(const DirectoryGathering&) = delete;
  DirectoryGathering& operator=(const DirectoryGathering&) = delete;
  // Lets the directory in hand be gathered, then ends the thread.
  ~DirectoryGathering();

  // Starts gathering the directory that a DOS path names, with the file
  // lines' date fields in `dateOrder`, once what was asked before is
  // gathered; nothing when it names no directory or no thread can be had.
  void start(DosPaths& paths, std::string_view dosDirectory, DateOrder dateOrder) noexcept;
  // Waits until what was asked for is gathered.
  void wait();
  // The facts gathered for `hostDir` and `dateOrder`, if the directory is
  // as the program left it when they were taken (its HostOnlyFiles to
  // `hostOnly`, when given); nothing otherwise. Taken once.
  std::optional<std::vector<ListedFile>> take(DosPaths& paths, const HostPath& hostDir, DateOrder dateOrder,
                                              std::vector<HostOnlyFile>* hostOnly = nullptr);
  // The DOS directory last asked for, as asked.
  const std::string& directory() const { return dosDirectory_; }

 private:
  // The thread's work: one directory after another, as they are asked for.
  void serve();

  // Set by the run's thread while no gathering is under way; then read by
  // the gathering thread until it says it is done.
  std::string dosDirectory_;
  HostPath hostDir_;
  std::uint64_t version_ = 0;
  DateOrder dateOrder_ = DateOrder::monthDayYear;
  ListingNames names_;
  Disk disk_;  // the run's, for the gathering thread's look-ups
  // Written by the gathering thread until it says it is done.
  std::vector<ListedFile> files_;
  std::vector<HostOnlyFile> hostOnly_;
  bool failed_ = false;
  LocalDays localDays_;  // the gathering thread's alone

  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;  // a directory is asked for and not yet gathered
  bool stopping_ = false;
  std::thread worker_;  // last: joined before the members it uses go
};

}  // namespace ordeline
