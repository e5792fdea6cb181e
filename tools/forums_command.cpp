/*
 * Splits the command line into options, a command word and its operands, then prints a forum data
 * file as text or builds one from text. runForumsCommand hands everything to runChecked, which
 * chooses dump or make. Those return a status only on success and report trouble by throwing, so
 * the two catch clauses at the end are where an exception becomes a message on host.errors and an
 * exit status. The ForumsHost passed along supplies the directory, streams and disk they work
 * with.
 */
#include "forums_command.h"

#include <string_view>

#include "forum/forum_notes.h"
#include "forum/forum_text.h"
#include "forum/forum_text_reader.h"
#include "text/country_settings.h"
#include "text/failure.h"
#include "file_writing.h"
#include "run/settings.h"
#include "run/settings_file.h"

namespace ordeline {

namespace {

constexpr std::string_view usage =
    "usage: ordeline-forums dump FORUMS.DAT\n"
    "       ordeline-forums make [--force] TEXT FORUMS.DAT\n"
    "       ordeline-forums --help\n"
    "dump prints the forum data file FORUMS.DAT as text; make writes FORUMS.DAT\n"
    "from such text, and replaces an existing file only with --force.\n";

struct BadUsage {
  std::string why;
};

HostPath hostPath(const ForumsHost& host, const std::string& argument) { return joinedPath(host.currentDir, argument); }

// A buffered stream may not show a failed write until it is flushed, so the state is tested after
// the flush. Without this, output lost to a full disk would still end with forumsDone.
void flushOut(const ForumsHost& host) {
  host.out->flush();
  if (!*host.out) throw Failure("cannot write the text to standard output");
}

int dump(const std::vector<std::string>& operands, ForumsHost& host) {
  if (operands.size() != 1) throw BadUsage{"dump takes one file, the forum data file"};
  HostPath file = hostPath(host, operands[0]);
  std::string bytes = readHostFile(host.disk, file);
  std::optional<HostPath> settingsFile = findSettingsFile(host.disk, host.currentDir, host.settingsVariable);
  Settings settings = loadSettings(host.disk, host.currentDir, host.settingsVariable, CountrySettings{});
  DosPaths paths(settings.drives, host.currentDir, lettersOut(settings), host.disk);
  *host.out << "# ordeline-forums dump of " << file << "\n";
  if (settingsFile) {
    *host.out << "# host paths by the drives of " << *settingsFile << "\n";
  } else {
    *host.out << "# host paths without a settings file: no drive is mapped\n";
  }
  *host.out << forumText(bytes, forumNotes(bytes, paths));
  flushOut(host);
  return forumsDone;
}

int make(const std::vector<std::string>& operands, bool force, ForumsHost& host) {
  if (operands.size() != 2) throw BadUsage{"make takes two files, the text and the forum data file"};
  HostPath target = hostPath(host, operands[1]);
  const std::string taken = target + " exists; give --force to replace it";
  // Refuses before the text is read and converted. The name can still be taken between this test
  // and the write, so without force the answer of writeHostFile decides, and false gives the same
  // message.
  if (!force && hostNameTaken(host.disk, target)) throw Failure(taken);
  std::string bytes = forumFileFromText(readHostFile(host.disk, hostPath(host, operands[0])), operands[0]);
  if (!writeHostFile(host.disk, target, bytes, force)) throw Failure(taken);
  return forumsDone;
}

int runChecked(const std::vector<std::string>& arguments, ForumsHost& host) {
  bool force = false;
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    // An empty argument or a lone "-" is an operand, as is everything after "--": "make -- -a.txt
    // B.DAT" gives the words make, -a.txt and B.DAT. Options are otherwise accepted before or
    // after the command word.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      words.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      *host.out << usage;
      flushOut(host);
      return forumsDone;
    } else if (argument == "--force") {
      force = true;
    } else {
      throw BadUsage{"unknown option " + argument};
    }
  }
  if (words.empty()) throw BadUsage{"no command given"};
  // The check above guarantees a first word, so begin() + 1 is valid; a command without operands
  // gets an empty list.
  std::vector<std::string> operands(words.begin() + 1, words.end());
  if (words[0] == "dump") {
    if (force) throw BadUsage{"--force goes with make"};
    return dump(operands, host);
  }
  if (words[0] == "make") return make(operands, force, host);
  throw BadUsage{"unknown command " + words[0]};
}

}  // namespace

int runForumsCommand(const std::vector<std::string>& arguments, ForumsHost& host) {
  try {
    return runChecked(arguments, host);
  } catch (const BadUsage& bad) {
    *host.errors << "ordeline-forums: " << bad.why << "\n" << usage;
    return forumsBadUsage;
  } catch (const Failure& failure) {
    *host.errors << "ordeline-forums: " << failure.what() << "\n";
    return forumsFault;
  }
}

}  // namespace ordeline
