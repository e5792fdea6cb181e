#pragma once

// Shared by the fuzz targets: a scratch folder that lives as long as the
// fuzzing process, a few whole-file helpers, the fixed clock and a way to
// stop on a broken invariant so that libFuzzer keeps the input.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_path.h"
#include "host/scratch_files.h"
#include "text/clock.h"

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
// process ends (see makeScratchDirectory). Its name holds the process id,
// so the next fuzzing process removes the folder of one that crashed.
class ScratchDir {
 public:
  ScratchDir() : path_(makeScratchDirectory("ordeline-fuzz-")) {
    if (path_.empty()) broken("cannot make the scratch folder");
  }
  ~ScratchDir() { removeTree(path_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const HostPath& path() const { return path_; }

 private:
  HostPath path_;
};

// The process's scratch folder (made on first use).
inline const HostPath& scratchDir() {
  static ScratchDir dir;
  return dir.path();
}

// Empties a folder, keeping the folder itself.
inline void clearDir(const HostPath& dir) { emptyDirectory(dir); }

inline void makeDirs(const HostPath& dir) {
  if (!makeDirectories(dir)) broken("cannot make a fixture folder", dir);
}

inline void writeBytes(const HostPath& file, std::string_view bytes) {
  if (!writeWholeFile(file, bytes)) broken("cannot write a fixture file", file);
}

inline std::string readBytes(const HostPath& file) { return readWholeFile(file); }

// Sets a file's modification time to a local date and time.
inline void setTime(const HostPath& file, int year, int month, int day, int hour, int minute) {
  if (!setLocalModifiedTime(file, year, month, day, hour, minute)) broken("cannot set a file's time", file);
}

// Every file and folder below `dir`, relative and sorted.
inline std::vector<std::string> treeOf(const HostPath& dir) { return treeBelow(dir); }

// `names` joined below `dir`, one folder to the next.
inline HostPath below(HostPath dir, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) dir = joinedPath(dir, name);
  return dir;
}

// The moment every fuzzed run takes place at.
inline ClockReading fuzzMoment() { return ClockReading{std::chrono::year{1995} / 3 / 31, 10, 20, 30, 0}; }

}  // namespace ordeline::fuzz
