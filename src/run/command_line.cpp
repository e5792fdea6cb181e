/*
 * Reads the program's arguments in two stages. splitOptions takes out the dash options and keeps
 * the rest in order; commandTail joins words with blanks into a DOS command tail, and
 * readCommandLine cuts such a tail at its blanks into the forum file name, switches and ignored
 * words. An argument with a blank inside therefore comes apart into several words. The help texts
 * and looksUnquoted stand beside this path and only give answers to a caller.
 */
#include "run/command_line.h"

#include <algorithm>

#include "text/text.h"
#include "text/ascii.h"
#include "text/program_version.h"

namespace ordeline {

HostOptions splitOptions(const std::vector<std::string>& arguments) {
  HostOptions options;
  bool ended = false;
  for (const std::string& argument : arguments) {
    // Matched as written: "--HELP" and "-H" are no options of these.
    if (ended || !(argument.starts_with("--") || argument == "-h" || argument == "-n")) {
      options.arguments.push_back(argument);
    } else if (argument == "--") {
      // The first "--" is dropped; a second one is kept as an argument, since `ended` is tested
      // before anything else.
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
      // Only the first unknown option is kept, but the loop goes on, so a later --help is still
      // seen.
      options.unknown = argument;
    }
  }
  return options;
}

std::string versionLine() { return "ordeline " + std::string(programVersion()); }

std::string commandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    // Empty arguments at the front add nothing; one in the middle leaves two blanks in a row,
    // which readCommandLine skips.
    if (!tail.empty()) tail += ' ';
    tail += argument;
  }
  return tail;
}

namespace {

// The bytes after the drive and the last backslash name the file; none, or
// only points, name a drive or a directory.
bool namesNoFile(std::string_view name) {
  // A "/" anywhere refuses the word, so a switch or a host path in first place is not taken for
  // the file.
  if (name.find_first_of("/*?") != std::string_view::npos) return true;
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  std::size_t cut = name.rfind('\\');
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  // True for an empty rest as well: "C:\BBS\" leaves nothing and "C:\BBS\.." leaves "..", while
  // "C:FORUMS.DAT" leaves a name.
  return name.find_first_not_of('.') == std::string_view::npos;
}

// "/D", "/DAQ", "/D/A": a "/" first, and one or more of D, A, Q, S after
// each "/".
bool isSwitchWord(std::string_view word) {
  if (word.empty() || word[0] != '/') return false;
  std::size_t pieceLength = 0;
  // Runs one step past the end so that the last piece is checked like the others: "/D/" fails
  // there, "//D" at its second "/".
  for (std::size_t i = 1; i <= word.size(); ++i) {
    if (i == word.size() || word[i] == '/') {
      if (pieceLength == 0) return false;
      pieceLength = 0;
    } else if (std::string_view("DAQS").find(word[i]) == std::string_view::npos) {
      return false;
    } else {
      ++pieceLength;
    }
  }
  return true;
}

void readSwitches(std::string_view word, RunOptions& options) {
  // Needs a word that isSwitchWord accepted: no "/" is then last, and at + 1 stays inside the
  // word. Only the letter right after each "/" is read: "/D/A" sets two options, "/DAQ" sets the
  // first alone.
  for (std::size_t at = word.find('/'); at != std::string_view::npos; at = word.find('/', at + 1)) {
    switch (word[at + 1]) {
      case 'D': options.deleteMissing = true; break;
      case 'A': options.addFromDirectory = true; break;
      case 'Q': options.quiet = true; break;
      case 'S': options.skipMissing = true; break;
      default: break;
    }
  }
}

}  // namespace

CommandLine readCommandLine(std::string_view tail) {
  // DOS hands over the tail up to its CR; a NUL ends it as well.
  std::size_t end = tail.find_first_of(std::string_view("\r\0", 2));
  // The explicit length 2 keeps the NUL in the set searched for; a plain literal would end before
  // it.
  if (end != std::string_view::npos) tail = tail.substr(0, end);

  // Only a to z are upper-cased here; the code page's other letters stay.
  // The words are cut from the upper-cased text; an ignored word is named
  // as the user wrote it.
  std::string written = trim(tail);
  std::string text = written;
  for (char& c : text) {
    c = asciiUpper(c);
  }

  CommandLine line;
  // Looked for in the whole text before any word is cut, so "/?" brings the help even when it is
  // glued to a file name.
  if (text.empty() || text.find("/?") != std::string::npos) {
    line.showHelp = true;
    return line;
  }
  bool first = true;
  for (std::size_t start = 0; start < text.size();) {
    // Without a further blank the word runs to the end of the text, and start then passes the size
    // and ends the loop.
    std::size_t stop = std::min(text.find(' ', start), text.size());
    std::string_view word = std::string_view(text).substr(start, stop - start);
    start = stop + 1;
    if (word.empty()) continue;
    if (first) {
      first = false;
      line.forumFileName = std::string(word);
      if (namesNoFile(word)) {
        // The refused name stays in forumFileName, and the words after it are not read.
        line.namesNoFile = true;
        return line;
      }
    } else if (isSwitchWord(word)) {
      readSwitches(word, line.options);
    } else {
      // Upper-casing went byte for byte, so positions in `text` hold in `written` too. The word's
      // start is counted back from `stop` because `start` has already moved on.
      line.ignored.push_back(written.substr(stop - word.size(), word.size()));
    }
  }
  return line;
}

// A shell drops unquoted backslashes: C:\BBS\FORUMS.DAT arrives as "C:BBSFORUMS.DAT", a drive with
// no backslash after it. A plain "C:FORUMS.DAT" answers true as well, so this is a hint, not
// proof.
bool looksUnquoted(std::string_view forumFileName) {
  if (forumFileName.size() < 2 || forumFileName[1] != ':') return false;
  char letter = forumFileName[0];
  bool isLetter = isAsciiLetter(letter);
  return isLetter && forumFileName.find('\\') == std::string_view::npos;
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
      "",
      "The file is a DOS path, quoted for the shell: 'C:\\BBS\\FORUMS.DAT'. Other words",
      "than the switches are ignored, each named on standard error.",
      "Exit status: 0 when the run met no problem, 1 when it did (each said on",
      "standard error, also with /Q), 255 when a failure ended it.",
  };
  return lines;
}

}  // namespace ordeline
