#include "platform/listing_prefetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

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
  // localtime_r reads the time zone once, on its first use: a run does not
  // look at /etc/localtime again for every listing.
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

// A file line is put together in a fixed buffer: a listing has a line for
// every file of the area. The longest (a 20-digit size) takes 55 bytes.
struct FileLine {
  char bytes[64];
  std::size_t size = 0;
  void put(char c) { bytes[size++] = c; }
  void putTwoDigits(int value) {
    value = ((value % 100) + 100) % 100;
    put(static_cast<char>('0' + value / 10));
    put(static_cast<char>('0' + value % 10));
  }
  void putFitted(std::string_view text, std::size_t width) {
    text = text.substr(0, width);
    for (char c : text) put(c);
    for (std::size_t i = text.size(); i < width; ++i) put(' ');
  }
};

void putDate(FileLine& out, const struct tm& local, int dateOrder) {
  int year = local.tm_year + 1900;
  int month = local.tm_mon + 1;
  int day = local.tm_mday;
  int fields[3] = {month, day, year};
  if (dateOrder == 1) fields[0] = day, fields[1] = month;
  if (dateOrder == 2) fields[0] = year, fields[1] = month, fields[2] = day;
  out.putTwoDigits(fields[0]);
  out.put('-');
  out.putTwoDigits(fields[1]);
  out.put('-');
  out.putTwoDigits(fields[2]);
}

// "h:mm" in five columns and a or p: the 12-hour clock, midnight as 12.
void putTime(FileLine& out, const struct tm& local) {
  int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  if (hour < 10) {
    out.put(' ');
    out.put(static_cast<char>('0' + hour));
  } else {
    out.putTwoDigits(hour);
  }
  out.put(':');
  out.putTwoDigits(local.tm_min);
  out.put(local.tm_hour < 12 ? 'a' : 'p');
}

// The size with thousands separators, right-justified in `width`.
void putSize(FileLine& out, std::uint64_t value, std::size_t width) {
  char digits[32];
  std::size_t count = 0;
  std::size_t sinceComma = 0;
  do {
    if (sinceComma == 3) {
      digits[count++] = ',';
      sinceComma = 0;
    }
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
    ++sinceComma;
  } while (value != 0);
  for (std::size_t i = count; i < width; ++i) out.put(' ');
  while (count > 0) out.put(digits[--count]);
}

// The entry's line of the listing, appended to `line`.
void putFileLine(std::string& line, const ListedFile& entry, int dateOrder) {
  std::string_view upper = entry.name;
  std::size_t point = upper.find('.');
  std::string_view base = upper.substr(0, point);
  std::string_view extension = point == std::string_view::npos ? std::string_view() : upper.substr(point + 1);
  FileLine out;
  out.putFitted(base, 8);
  out.put(' ');
  out.putFitted(extension, 3);
  if (entry.isFile) {
    putSize(out, entry.size, 14);
  } else {
    out.putFitted(" <DIR>", 14);
  }
  out.put(' ');
  putDate(out, entry.modified, dateOrder);
  out.put(' ');
  out.put(' ');
  putTime(out, entry.modified);
  line.append(out.bytes, out.size);
}
}  // namespace

std::vector<std::string> fileLines(const std::vector<ListedFile>& files, int dateOrder) {
  std::vector<std::string> lines;
  lines.reserve(files.size());
  for (const ListedFile& file : files) putFileLine(lines.emplace_back(), file, dateOrder);
  return lines;
}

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

void startPrefetch(DosPaths& paths, ListingPrefetch& prefetch, std::string_view dosDirectory, int dateOrder) noexcept {
  try {
    fs::path hostDir = paths.findExisting(dosDirectory);
    if (paths.kindOf(hostDir) != DosPaths::EntryKind::directory) return;
    prefetch.names = listingNames(paths, hostDir);
    std::optional<std::uint64_t> version = paths.versionOf(hostDir);
    if (!version) return;
    prefetch.dosDirectory = std::string(dosDirectory);
    prefetch.dateOrder = dateOrder;
    prefetch.hostDir = hostDir;
    prefetch.version = *version;
    prefetch.worker = std::jthread([&prefetch] {
      try {
        prefetch.gathered.files = listedFiles(prefetch.hostDir, prefetch.names);
        prefetch.gathered.lines = fileLines(prefetch.gathered.files, prefetch.dateOrder);
      } catch (...) {
        prefetch.failed = true;
      }
    });
  } catch (...) {
    // Without it the listing gathers the facts itself.
    prefetch.hostDir.clear();
  }
}

std::optional<GatheredListing> takePrefetched(DosPaths& paths, ListingPrefetch& prefetch, const fs::path& hostDir,
                                              int dateOrder) {
  if (prefetch.hostDir.empty() || prefetch.hostDir != hostDir || prefetch.dateOrder != dateOrder) return std::nullopt;
  if (prefetch.worker.joinable()) prefetch.worker.join();
  std::optional<std::uint64_t> version = paths.versionOf(hostDir);
  if (prefetch.failed || version != prefetch.version) return std::nullopt;
  prefetch.hostDir.clear();
  return std::move(prefetch.gathered);
}

}  // namespace ordeline
