#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/disk.h"
#include "text/clock.h"
#include "text/country_settings.h"

namespace ordeline::testing {

struct RunResult {
  int status = -1;
  std::string out;  // console bytes, code page 437 unless utf8 was asked
  std::string err;
};

struct RunSetup {
  std::filesystem::path currentDir;
  ClockReading now{std::chrono::year{1995} / 3 / 31, 10, 20, 30, 0};
  std::optional<std::string> settingsVariable{};
  CountrySettings country{};
  bool utf8Console = false;
  // Resolves the board's paths by walking them, never with openat2.
  bool walkBoardPaths = false;
  // The run's files, when not the host's own: a test's disk that fails or
  // acts on a named call.
  std::optional<Disk> disk{};
};

// The whole program, in-process, at a fixed clock.
RunResult runProgram(const RunSetup& setup, const std::vector<std::string>& arguments);
// The same at a clock of the test's own (setup.now is not used).
RunResult runProgram(const RunSetup& setup, const std::vector<std::string>& arguments, Clock clock);

// The built program (ORDELINE_PROGRAM) as a sysop runs it: in `dir`,
// without a shell, with the settings file of `dir` whatever the caller's
// ORDELINE_CFG says, and in the locale `locale` (in "C" the console shows
// code page 437 bytes as they are).
RunResult execProgram(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                      const std::string& locale = "C");
// The same for another built program (ORDELINE_FORUMS_PROGRAM).
RunResult execBuilt(const std::string& builtProgram, const std::filesystem::path& dir,
                    const std::vector<std::string>& arguments, const std::string& locale = "C");

// A user and group of the host, for a run as someone else.
struct HostUser {
  std::uint32_t user = 0;
  std::uint32_t group = 0;
};
// The built program as `who` runs it, as cron runs a board's user's job:
// only a test run as root may ask it (see mayRunAs).
RunResult execProgramAs(const HostUser& who, const std::filesystem::path& dir,
                        const std::vector<std::string>& arguments);
// Whether a run as `who` can be started: the test runs as root, and the
// host lets it take on another user.
bool mayRunAs(const HostUser& who);

// The built program in `dir`, no file of it growing past `limit` bytes: a
// write beyond fails as it does on a full disk (the host says "file too
// large"). Its output comes back through pipes, which the limit spares.
RunResult execProgramWithFileLimit(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                                   std::uint64_t limit);

// The console text that a list of lines makes (each ended by LF).
std::string consoleLines(const std::vector<std::string>& lines);

// The file text that a list of lines makes (each ended by CR LF).
std::string fileLines(const std::vector<std::string>& lines);

// Everything that can be read from a pipe until its end.
std::string readAll(int fd);

#ifdef _WIN32
// A built program started and not yet waited for, for the tests that stop
// it midway (TerminateProcess) or hold it (its first thread suspended).
struct StartedRun {
  void* process = nullptr;  // HANDLE
  void* thread = nullptr;   // HANDLE of its first thread
  void* out = nullptr;      // HANDLE of the file of its output, if kept
  void* err = nullptr;
};
// Starts `builtProgram` in `dir` as execBuilt does; its output is gathered
// in temporary files, or thrown away with `keepOutput` false.
StartedRun startBuilt(const std::string& builtProgram, const std::filesystem::path& dir,
                      const std::vector<std::string>& arguments, bool keepOutput = true);
// Waits for the program's end: its exit status and output.
RunResult finishRun(StartedRun& started);
// Ends the program at once, as a power cut or a kill does; the exit
// status it then gives is killedStatus.
void terminateRun(StartedRun& started);
constexpr int killedStatus = 0x4B1;
// Holds the program where it is (its first thread): false when it has
// ended already. resumeRun lets it go on.
bool suspendRun(StartedRun& started);
void resumeRun(StartedRun& started);
#endif

}  // namespace ordeline::testing
