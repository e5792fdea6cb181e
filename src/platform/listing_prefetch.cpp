#include "platform/listing_prefetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/failure.h"

namespace ordeline {

namespace fs = std::filesystem;

namespace {

// Only a-z: a host name with other bytes is shown as it stands.
std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool hasSmallLetter(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool addFile(std::vector<ListedFile>& files, int dirFd, const char* statPath, std::string_view name) {
  if (!isShortName(name)) return false;
  struct stat status;
  if (::fstatat(dirFd, statPath, &status, 0) != 0) return false;
  bool isFile = S_ISREG(status.st_mode);
  if (!isFile && !S_ISDIR(status.st_mode)) return false;
  ListedFile& file = files.emplace_back();
  time_t modified = status.st_mtime;
  if (::localtime_r(&modified, &file.modified) == nullptr) {
    files.pop_back();
    return false;
  }
  file.name = upperAscii(name);
  file.isFile = isFile;
  file.size = isFile ? static_cast<std::uint64_t>(status.st_size) : 0;
  return true;
}

}  // namespace

std::vector<std::string> listingNames(DosPaths& paths, const fs::path& hostDir) {
  const std::vector<std::string>& names = paths.namesIn(hostDir);
  // Names without a small letter are in upper-cased byte order already.
  if (!std::any_of(names.begin(), names.end(), hasSmallLetter)) return names;
  std::vector<std::string> listed = names;
  // Stable: among names equal when upper-cased, the first in byte order stays.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const std::string& a, const std::string& b) { return upperAscii(a) < upperAscii(b); });
  listed.erase(std::unique(listed.begin(), listed.end(),
                           [](const std::string& a, const std::string& b) { return upperAscii(a) == upperAscii(b); }),
               listed.end());
  return listed;
}

std::vector<ListedFile> listedFiles(const fs::path& hostDir, const std::vector<std::string>& names) {
  // Each file is looked up from the directory, not along its whole path.
  int dirFd = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::vector<ListedFile> files;
  files.reserve(names.size());
  for (const std::string& name : names) {
    if (dirFd >= 0) {
      addFile(files, dirFd, name.c_str(), name);
    } else {
      addFile(files, AT_FDCWD, (hostDir / name).c_str(), name);
    }
  }
  if (dirFd >= 0) ::close(dirFd);
  return files;
}

bool addListedFile(std::vector<ListedFile>& files, const char* statPath, std::string_view name) {
  return addFile(files, AT_FDCWD, statPath, name);
}

void startPrefetch(DosPaths& paths, ListingPrefetch& prefetch, std::string_view dosDirectory) noexcept {
  try {
    fs::path hostDir = paths.findExisting(dosDirectory);
    if (paths.kindOf(hostDir) != DosPaths::EntryKind::directory) return;
    prefetch.names = listingNames(paths, hostDir);
    std::optional<std::uint64_t> version = paths.versionOf(hostDir);
    if (!version) return;
    prefetch.dosDirectory = std::string(dosDirectory);
    prefetch.hostDir = hostDir;
    prefetch.version = *version;
    prefetch.worker = std::jthread([&prefetch] {
      try {
        prefetch.files = listedFiles(prefetch.hostDir, prefetch.names);
      } catch (...) {
        prefetch.failed = true;
      }
    });
  } catch (...) {
    // Without it the listing gathers the facts itself.
    prefetch.hostDir.clear();
  }
}

std::optional<std::vector<ListedFile>> takePrefetched(DosPaths& paths, ListingPrefetch& prefetch,
                                                      const fs::path& hostDir) {
  if (prefetch.hostDir.empty() || prefetch.hostDir != hostDir) return std::nullopt;
  if (prefetch.worker.joinable()) prefetch.worker.join();
  std::optional<std::uint64_t> version = paths.versionOf(hostDir);
  if (prefetch.failed || version != prefetch.version) return std::nullopt;
  prefetch.hostDir.clear();
  return std::move(prefetch.files);
}

}  // namespace ordeline
