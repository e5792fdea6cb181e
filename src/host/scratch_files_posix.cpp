/*
 * Makes, fills, lists and removes directories and files on the host. makeScratchDirectory first
 * clears what ended processes left behind, then creates a directory whose name carries this
 * process's id; removeOrphans reads that id back in a later run. The other calls work on whatever
 * path they are given and share no state.
 */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/scratch_files.h"
#include "text/ascii.h"

namespace ordeline {

namespace {

namespace fs = std::filesystem;

// The directories named `prefix`, a process id and '-' whose process is gone.
void removeOrphans(const fs::path& base, std::string_view prefix) {
  std::error_code ignored;
  for (const auto& item : fs::directory_iterator(base, ignored)) {
    std::string name = item.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // With the prefix "run", the name "run4711-Ab12Cd" has its '-' at 7 and gives the digits
    // "4711". A name without digits there is not one of ours.
    std::size_t end = name.find('-', prefix.size());
    if (end == std::string::npos || end == prefix.size()) continue;
    std::string digits = name.substr(prefix.size(), end - prefix.size());
    // Nine digits at most keep the number within a 32-bit process id, and std::stol from throwing.
    if (!std::all_of(digits.begin(), digits.end(), isAsciiDigit) || digits.size() > 9) continue;
    // Signal 0 sends nothing and only asks whether the process is there. Other errors, such as
    // EPERM for another user's process, do not mean that it is gone, so its directory stays.
    if (::kill(static_cast<pid_t>(std::stol(digits)), 0) != 0 && errno == ESRCH) fs::remove_all(item.path(), ignored);
  }
}

}  // namespace

HostPath makeScratchDirectory(std::string_view prefix) {
  std::error_code ignored;
  fs::path base = fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm") : fs::temp_directory_path(ignored);
  removeOrphans(base, prefix);
  std::string pattern = (base / (std::string(prefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
  // mkdtemp writes the unique tail over the six X's in place, so the pattern holds the directory's
  // name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return HostPath();
  fs::path made = fs::canonical(pattern, ignored);
  return made.native();
}

void removeTree(const HostPath& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

void emptyDirectory(const HostPath& directory) {
  std::error_code ignored;
  for (const auto& item : fs::directory_iterator(directory, ignored)) fs::remove_all(item.path(), ignored);
}

bool makeDirectories(const HostPath& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  // The call's own result is also false when the directory was there already, so the error code
  // decides.
  return !error;
}

bool isHostDirectory(const HostPath& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

bool hostPathExists(const HostPath& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

bool writeWholeFile(const HostPath& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // After a failed open this writes nothing and the stream stays failed, which the return below
  // reports.
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string readWholeFile(const HostPath& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool setLocalModifiedTime(const HostPath& file, int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // A negative value has mktime work out whether summer time holds on that date.
  local.tm_isdst = -1;
  struct timespec times[2];
  // The access time is set along with the modification time.
  times[0].tv_sec = times[1].tv_sec = std::mktime(&local);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

std::vector<std::string> treeBelow(const HostPath& directory) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(directory, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    names.push_back(it->path().lexically_relative(directory).string());
  }
  // The host lists entries in no set order; sorting makes two listings comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ordeline
