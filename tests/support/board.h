#pragma once

// A board in a temporary directory for whole-run tests: its files are
// named relative to the board's folder, which is the run's current directory.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_harness.h"
#include "support/temp_dir.h"

namespace ordeline::testing {

class Board {
 public:
  Board();

  // Writes a file (and its folders) with the given bytes.
  void file(std::string_view relative, std::string_view bytes);
  // Makes a folder (and its parents).
  void folder(std::string_view relative);
  // FORUMS.DAT from whole 273-byte records.
  void forums(const std::vector<std::string>& records);
  std::string read(std::string_view relative) const;
  bool exists(std::string_view relative) const;
  std::filesystem::path path(std::string_view relative) const;

  RunResult run(const std::vector<std::string>& switches = {});

  RunSetup setup;
  TempDir dir;
};

// The twelve header lines that a list file rewritten at setup.now starts with.
std::string listHeader(const RunSetup& setup, std::string_view boardName, std::string_view title, bool uploads,
                       int entryCount, int offlineCount, int byteTotal);

// The status report's eight header lines for a run at setup.now.
std::string reportHeader(const RunSetup& setup, std::string_view forumFileName);

}  // namespace ordeline::testing

namespace ordeline::testing {

// Sets a file's modification time to the given local time.
void setModified(const std::filesystem::path& file, int year, int month, int day, int hour = 12, int minute = 0);

// A file of `size` bytes (sparse) modified at the given local time.
void datedFile(const Board& board, std::string_view relative, std::uint64_t size, int year, int month, int day,
               int hour = 12, int minute = 0);

// A folder 15 folders of 8 letters below `host` (a host path, "/" between
// folders) and `dos` (its DOS path, ending in a backslash), in both forms:
// its DOS path is 135 bytes longer, past a DOS command line.
struct DeepFolder {
  std::string host;
  std::string dos;
};
DeepFolder deepFolder(std::string host, std::string dos);

}  // namespace ordeline::testing
