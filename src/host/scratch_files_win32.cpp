/*
 * Makes, fills, lists and removes directories and files on a Windows host. Paths come in as UTF-8,
 * pass through wide to reach the system and come back through utf8. makeScratchDirectory puts the
 * process id into the directory's name, and removeOrphans reads it there in a later run to tell
 * whether the owner has ended. Removal goes through removeAll, which clears read-only attributes
 * first.
 */
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "host/scratch_files.h"
#include "host/wide_text_win32.h"
#include "host/windows_time_win32.h"
#include "text/ascii.h"

namespace ordeline {

namespace {

namespace fs = std::filesystem;

// Handing over UTF-16 keeps the result from depending on how the library would read narrow
// strings.
fs::path wide(const HostPath& path) { return fs::path(wideText(path)); }
HostPath utf8(const fs::path& path) { return utf8Text(path.native()); }

// The directories named `prefix`, a process id and '-' whose process is
// gone. A process that cannot be opened for another reason is taken as
// there: its directory stays.
void removeOrphans(const fs::path& base, std::string_view prefix) {
  std::error_code ignored;
  for (const auto& item : fs::directory_iterator(base, ignored)) {
    std::string name = utf8(item.path().filename());
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // With the prefix "run", the name "run812-55" has its '-' at 6 and gives the process id "812".
    std::size_t end = name.find('-', prefix.size());
    if (end == std::string::npos || end == prefix.size()) continue;
    std::string digits = name.substr(prefix.size(), end - prefix.size());
    // Nine digits at most fit a DWORD and keep std::stoul from throwing.
    if (!std::all_of(digits.begin(), digits.end(), isAsciiDigit) || digits.size() > 9) continue;
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(digits)));
    if (process != nullptr) {
      // A process that has ended can still be opened while someone holds a handle to it, so
      // opening it proves nothing. Its handle is signalled once it ends, and a wait of 0 asks for
      // that without blocking.
      bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
      ::CloseHandle(process);
      if (!ended) continue;
    } else if (::GetLastError() != ERROR_INVALID_PARAMETER) {
      continue;
    }
    removeTree(utf8(item.path()));
  }
}

// Windows refuses to remove a read-only file: the attribute goes first.
void clearReadOnly(const fs::path& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
}

// Clears the attribute on the path and on everything below it before removing anything, since one
// read-only file would make the removal fail.
void removeAll(const fs::path& path) {
  std::error_code ignored;
  clearReadOnly(path);
  // symlink_status looks at the link itself: a link to a directory is not walked, and the files it
  // leads to keep their attributes.
  if (fs::is_directory(fs::symlink_status(path, ignored))) {
    for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      clearReadOnly(it->path());
    }
  }
  fs::remove_all(path, ignored);
}

}  // namespace

HostPath makeScratchDirectory(std::string_view prefix) {
  std::error_code ignored;
  fs::path base = fs::temp_directory_path(ignored);
  // Without a temporary directory the name below would be relative and land in the current one.
  if (base.empty()) return HostPath();
  removeOrphans(base, prefix);
  std::random_device seed;
  std::mt19937_64 tails(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The '-' ends the process id for removeOrphans; the tail is a number below 1,000,000,000, as
    // in "run812-55".
    std::string name = std::string(prefix) + std::to_string(::GetCurrentProcessId()) + "-" +
                       std::to_string(tails() % 1'000'000'000);
    fs::path made = base / wideText(name);
    // The call fails when the name is taken, so success means that this process made the directory
    // and shares it with no earlier run.
    if (::CreateDirectoryW(made.c_str(), nullptr)) return utf8(fs::canonical(made, ignored));
    // Only a taken name is worth another try: any other error would meet the next name too.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return HostPath();
  }
  return HostPath();
}

void removeTree(const HostPath& path) { removeAll(wide(path)); }

void emptyDirectory(const HostPath& directory) {
  std::error_code ignored;
  // The entries go through removeAll, as any of them may be read-only or hold read-only files.
  for (const auto& item : fs::directory_iterator(wide(directory), ignored)) removeAll(item.path());
}

bool makeDirectories(const HostPath& directory) {
  std::error_code error;
  fs::create_directories(wide(directory), error);
  // An existing directory makes the call return false without an error, so the error code decides.
  return !error;
}

bool isHostDirectory(const HostPath& path) {
  std::error_code ignored;
  return fs::is_directory(wide(path), ignored);
}

bool hostPathExists(const HostPath& path) {
  std::error_code ignored;
  return fs::exists(wide(path), ignored);
}

bool writeWholeFile(const HostPath& file, std::string_view bytes) {
  std::ofstream out(wide(file), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string readWholeFile(const HostPath& file) {
  std::ifstream in(wide(file), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool setLocalModifiedTime(const HostPath& file, int year, int month, int day, int hour, int minute) {
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(year);
  local.wMonth = static_cast<WORD>(month);
  local.wDay = static_cast<WORD>(day);
  local.wHour = static_cast<WORD>(hour);
  local.wMinute = static_cast<WORD>(minute);
  // The zone's rules are those of the file's year, not of the current one, as summer time may have
  // changed between them.
  std::optional<TIME_ZONE_INFORMATION> zone = zoneInYear(local.wYear);
  SYSTEMTIME utc{};
  FILETIME time{};
  if (!zone || !::TzSpecificLocalTimeToSystemTime(&*zone, &local, &utc) || !::SystemTimeToFileTime(&utc, &time)) {
    return false;
  }
  // Setting times needs only the right to write attributes; backup semantics let a directory be
  // opened as well.
  HANDLE handle = ::CreateFileW(wideText(file).c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // The null leaves the creation time alone; the access and write times both take the new value.
  bool set = ::SetFileTime(handle, nullptr, &time, &time) != 0;
  ::CloseHandle(handle);
  return set;
}

std::vector<std::string> treeBelow(const HostPath& directory) {
  std::vector<std::string> names;
  std::error_code ignored;
  fs::path base = wide(directory);
  for (auto it = fs::recursive_directory_iterator(base, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    names.push_back(utf8(it->path().lexically_relative(base)));
  }
  // Sorted after the conversion, so the order is that of the UTF-8 bytes.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ordeline
