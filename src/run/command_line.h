#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ordeline {

struct RunOptions {
  bool deleteMissing = false;     // /D
  bool addFromDirectory = false;  // /A
  bool quiet = false;             // /Q
  bool skipMissing = false;       // /S
};

struct CommandLine {
  bool showHelp = false;
  std::string forumFileName;  // upper case
  RunOptions options;
};

// The DOS command tail that the host's argument list stands for.
std::string commandTail(const std::vector<std::string>& arguments);

// Cuts the file name and the switches from a command tail; decides whether
// the help text is wanted. Does not look at the disk.
CommandLine readCommandLine(std::string_view commandTail);

// The fifteen lines of the help text.
const std::vector<std::string>& helpText();

}  // namespace ordeline
