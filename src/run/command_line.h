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
  bool showHelp = false;  // an empty command line or /?: the help text, and the run ends well
  // The first word is no DOS path of a file (see readCommandLine): the help
  // text, and the run fails.
  bool namesNoFile = false;
  std::string forumFileName;  // upper case
  RunOptions options;
  // The words after the first that are no switch words, as written.
  std::vector<std::string> ignored;
};

// The options of the host's own kind, taken out of the arguments before the
// rest are joined into the DOS command tail: every argument that begins
// with "--", and "-h" and "-n", until a bare "--" ends them.
struct HostOptions {
  bool help = false;     // --help, -h
  bool version = false;  // --version
  bool dryRun = false;   // --dry-run, -n
  bool diff = false;     // --diff
  std::string unknown;   // the first other option, as written; empty when none
  std::vector<std::string> arguments;  // the others, in their order
};

HostOptions splitOptions(const std::vector<std::string>& arguments);

// "ordeline " and the program's version.
std::string versionLine();

// The DOS command tail that the host's argument list stands for.
std::string commandTail(const std::vector<std::string>& arguments);

// Cuts the file name and the switches from a command tail; decides whether
// the help text is wanted. Does not look at the disk.
// The first word names no file when it holds "/" (a switch or a host path),
// "*" or "?", or when its last name (after the drive and the last "\") is
// empty or only points: "C:", "C:\BBS\", "..".
// A later word is a switch word when every piece between its "/" is one or
// more of D, A, Q and S; each piece's first letter is the switch it gives
// ("/DAQ" is /D, "/D/A" is /D and /A). Other words are ignored.
CommandLine readCommandLine(std::string_view commandTail);

// Whether a forum data file name lost its backslashes to the shell: a
// drive's colon and no backslash.
bool looksUnquoted(std::string_view forumFileName);

// The fifteen lines of the help text.
const std::vector<std::string>& helpText();
// The lines that --help shows after them, about the host's options.
const std::vector<std::string>& optionsHelpText();

}  // namespace ordeline
