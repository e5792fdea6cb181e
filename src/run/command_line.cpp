#include "run/command_line.h"

#include "platform/text.h"

#ifndef ORDELINE_VERSION
#error "ORDELINE_VERSION must name the program's version"
#endif

namespace ordeline {

HostOptions splitOptions(const std::vector<std::string>& arguments) {
  HostOptions options;
  bool ended = false;
  for (const std::string& argument : arguments) {
    // Matched as written: "--HELP" and "-H" are no options of these.
    if (ended || !(argument.starts_with("--") || argument == "-h" || argument == "-n")) {
      options.arguments.push_back(argument);
    } else if (argument == "--") {
      ended = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--dry-run" || argument == "-n") {
      options.dryRun = true;
    } else if (argument == "--diff") {
      options.diff = true;
    } else if (options.unknown.empty()) {
      options.unknown = argument;
    }
  }
  return options;
}

std::string versionLine() { return std::string("ordeline ") + ORDELINE_VERSION; }

std::string commandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    if (!tail.empty()) tail += ' ';
    tail += argument;
  }
  return tail;
}

CommandLine readCommandLine(std::string_view tail) {
  // DOS hands over the tail up to its CR; a NUL ends it as well.
  std::size_t end = tail.find_first_of(std::string_view("\r\0", 2));
  if (end != std::string_view::npos) tail = tail.substr(0, end);

  // Only a to z are upper-cased here; the code page's other letters stay.
  std::string text = trim(tail);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  text += "  ";  // so that the first word is always followed by a blank

  CommandLine line;
  line.forumFileName = trim(text.substr(0, text.find(' ')));
  if (line.forumFileName.empty() || line.forumFileName.find('/') != std::string::npos ||
      text.find("/?") != std::string::npos) {
    line.showHelp = true;
    return line;
  }
  line.options.skipMissing = text.find("/S") != std::string::npos;
  line.options.deleteMissing = text.find("/D") != std::string::npos;
  line.options.addFromDirectory = text.find("/A") != std::string::npos;
  line.options.quiet = text.find("/Q") != std::string::npos;
  return line;
}

const std::vector<std::string>& helpText() {
  static const std::vector<std::string> lines = {
      "Sorts file alphabetically and verifies that the files associated with the",
      "text file exist.",
      "",
      "ORDELINE file [/D] [/A] [/Q] [/S]",
      "  file       The forum data file",
      "  /D         Delete entries not in the associated subdirectory",
      "  /A         Add entries from the associated subdirectory not in the file",
      "  /Q         Run quietly. Don't display status on the screen",
      "  /S         Do not process invalid file (won't mark OFFLINE)",
      "",
      "  The Q, S, D, & A switches are optional. If the /D switch is not used, any",
      "  references to non-existant files are marked OFFLINE. This program will",
      "  also change any files marked OFFLINE if the file actually does exist.",
      "  The A switch will add any files that exist in the associated subirectory",
      "  to the list file if they do not appear in the list file.",
  };
  return lines;
}

const std::vector<std::string>& optionsHelpText() {
  static const std::vector<std::string> lines = {
      "",
      "Options, anywhere among the arguments:",
      "  -n, --dry-run  Do the whole run but write nothing: show the status report",
      "                 that the run would write, and leave every file as it is",
      "      --diff     Show at the end, as a unified diff, what the run changed in",
      "                 each list it rewrote (with -n: what it would change)",
      "  -h, --help     Show this text",
      "      --version  Show the program's version",
      "  --             End the options: what follows is passed on as it stands",
  };
  return lines;
}

}  // namespace ordeline
