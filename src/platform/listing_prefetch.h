#pragma once

// The facts of a directory's files for an all-files listing (name, kind,
// size, local modification time), and their gathering ahead of time: an
// area's directory is read while its entries are checked, on a thread of
// its own, so that the listing asked for afterwards need not wait for a
// stat of every file. Facts gathered ahead are used only while the program
// has neither changed that directory nor read it afresh since.

#include <time.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/dos_path.h"

namespace ordeline {

struct ListedFile {
  std::string name;  // upper-cased 8.3 name
  bool isFile = false;
  std::uint64_t size = 0;
  struct tm modified {};
};

// The file lines of a listing for those files, in the layout of DIR.
std::vector<std::string> fileLines(const std::vector<ListedFile>& files, int dateOrder);

// The facts of a directory's files and their lines.
struct GatheredListing {
  std::vector<ListedFile> files;
  std::vector<std::string> lines;
};

// The host names of a directory that its listing shows, in listing order:
// byte order of the upper-cased names, the first of names equal but for
// case. From the directory cache.
std::vector<std::string> listingNames(DosPaths& paths, const std::filesystem::path& hostDir);

// The facts of those of `names` that DOS would list. Asks the host only
// (fstatat, localtime_r), never the cache: any thread may run it.
std::vector<ListedFile> listedFiles(const std::filesystem::path& hostDir, const std::vector<std::string>& names);

// Adds the facts of one file (`statPath` a whole host path), unless DOS
// would not list it.
bool addListedFile(std::vector<ListedFile>& files, const char* statPath, std::string_view name);

// One gathering ahead, for one directory. Not to be moved or copied: its
// thread works on its members. Its end waits for the thread.
struct ListingPrefetch {
  ListingPrefetch() = default;
  ListingPrefetch(const ListingPrefetch&) = delete;
  ListingPrefetch& operator=(const ListingPrefetch&) = delete;

  std::string dosDirectory;  // as asked for
  std::filesystem::path hostDir;
  std::uint64_t version = 0;
  int dateOrder = 0;
  std::vector<std::string> names;
  GatheredListing gathered;
  bool failed = false;
  std::jthread worker;  // last: joined before the members it uses go
};

// Starts gathering the facts of the directory that a DOS path names. Does
// nothing when it names no directory or no thread can be had.
// `dateOrder` orders the date fields of the file lines.
void startPrefetch(DosPaths& paths, ListingPrefetch& prefetch, std::string_view dosDirectory, int dateOrder) noexcept;

// What was gathered for `hostDir` and `dateOrder`, once gathered, if the
// directory is as the program left it when it was taken; nothing otherwise.
std::optional<GatheredListing> takePrefetched(DosPaths& paths, ListingPrefetch& prefetch,
                                              const std::filesystem::path& hostDir, int dateOrder);

}  // namespace ordeline
