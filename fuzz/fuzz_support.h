#pragma once

// Shared by the fuzz targets: a scratch folder that lives as long as the
// fuzzing process, a few whole-file helpers, the fixed clock and a way to
// stop on a broken invariant so that libFuzzer keeps the input.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace ordeline::fuzz {

// Stops the process the way a sanitizer does, so the input is saved.
[[noreturn]] inline void broken(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "\n==fuzz invariant broken: %s\n", what);
  if (!detail.empty()) {
    std::fprintf(stderr, "  detail (%zu bytes): ", detail.size());
    for (unsigned char c : detail.substr(0, 400)) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
    std::fprintf(stderr, "\n");
  }
  std::abort();
}

inline void require(bool condition, const char* what, std::string_view detail = {}) {
  if (!condition) broken(what, detail);
}

// A folder made once per process and removed with everything in it when the
// process ends. It sits on /dev/shm when there is one: the program flushes
// every rewritten list to the disk, which a memory file system makes free.
// A process that crashed cannot remove its folder; the folder's name holds
// the process id, so the next fuzzing process removes it.
class ScratchDir {
 public:
  ScratchDir() {
    std::error_code ignored;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    removeOrphans(base);
    std::string pattern = (base / ("ordeline-fuzz-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) broken("mkdtemp failed");
    path_ = std::filesystem::canonical(pattern);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  // The folders of fuzzing processes that are gone.
  static void removeOrphans(const std::filesystem::path& base) {
    std::error_code ignored;
    constexpr std::string_view prefix = "ordeline-fuzz-";
    for (const auto& item : std::filesystem::directory_iterator(base, ignored)) {
      std::string name = item.path().filename().string();
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      std::size_t end = name.find('-', prefix.size());
      if (end == std::string::npos || end == prefix.size()) continue;
      std::string digits = name.substr(prefix.size(), end - prefix.size());
      if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
      if (::kill(static_cast<pid_t>(std::stol(digits)), 0) != 0 && errno == ESRCH) {
        std::filesystem::remove_all(item.path(), ignored);
      }
    }
  }

  std::filesystem::path path_;
};

// The process's scratch folder (made on first use).
inline const std::filesystem::path& scratchDir() {
  static ScratchDir dir;
  return dir.path();
}

// Empties a folder, keeping the folder itself.
inline void clearDir(const std::filesystem::path& dir) {
  std::error_code ignored;
  for (const auto& item : std::filesystem::directory_iterator(dir, ignored)) {
    std::filesystem::remove_all(item.path(), ignored);
  }
}

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) broken("cannot write a fixture file", file.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets a file's modification time to a local date and time.
inline void setTime(const std::filesystem::path& file, int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::mktime(&local);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) broken("utimensat failed", file.string());
}

// Every file and folder below `dir`, relative and sorted.
inline std::vector<std::string> treeOf(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    names.push_back(it->path().lexically_relative(dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The moment every fuzzed run takes place at.
inline ClockReading fuzzMoment() { return ClockReading{std::chrono::year{1995} / 3 / 31, 10, 20, 30, 0}; }

}  // namespace ordeline::fuzz
