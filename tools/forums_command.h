#pragma once

// ordeline-forums, the command: `dump` prints a forum data file as text,
// `make` writes one from such text (see forum/forum_text.h). Kept apart
// from main so that the tests run it in-process.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/disk.h"
#include "host/host_path.h"

namespace ordeline {

struct ForumsHost {
  HostPath currentDir;  // host paths and the settings file are found from here
  std::optional<std::string> settingsVariable;  // ORDELINE_CFG
  std::ostream* out = nullptr;
  std::ostream* errors = nullptr;
  Disk disk = hostDisk();  // every file the command reads or writes goes through it
};

// The exit statuses.
constexpr int forumsDone = 0;
constexpr int forumsFault = 1;  // a fault in the input, a file that cannot be read or written
constexpr int forumsBadUsage = 2;

// Runs the command line (the arguments after the program's name).
int runForumsCommand(const std::vector<std::string>& arguments, ForumsHost& host);

}  // namespace ordeline
