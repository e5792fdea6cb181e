#include "forums_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "forum/forum_notes.h"
#include "forum/forum_text.h"
#include "platform/country_settings.h"
#include "platform/failure.h"
#include "host/host_files.h"
#include "run/settings.h"

namespace ordeline {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view usage =
    "usage: ordeline-forums dump FORUMS.DAT\n"
    "       ordeline-forums make [--force] TEXT FORUMS.DAT\n"
    "       ordeline-forums --help\n"
    "dump prints the forum data file FORUMS.DAT as text; make writes FORUMS.DAT\n"
    "from such text, and replaces an existing file only with --force.\n";

struct BadUsage {
  std::string why;
};

std::string systemError(std::string_view what, const fs::path& file, int error) {
  return std::string(what) + " " + file.string() + ": " + std::strerror(error);
}

void writeAll(int fd, std::string_view bytes, const fs::path& file) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw Failure(systemError("cannot write", file, errno));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The permission bits of the file it replaces, or of a new file.
mode_t modeFor(const fs::path& target) {
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) return old.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Written to a temporary file beside the target, flushed and then renamed
// over it (linked to its name when it must not exist), so that the target
// is never half written.
void writeForumFile(const fs::path& target, std::string_view bytes, bool force) {
  fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string hidden = ".";
  hidden.append(target.filename().string()).append(".XXXXXX");
  std::string temporary = (dir / hidden).string();
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw Failure(systemError("cannot write a temporary file in", dir, errno));
  try {
    if (::fchmod(fd, modeFor(target)) != 0) {
      throw Failure(systemError("cannot set the permissions of", temporary, errno));
    }
    writeAll(fd, bytes, temporary);
    if (::fsync(fd) != 0) throw Failure(systemError("cannot write", temporary, errno));
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) throw Failure(systemError("cannot write", temporary, errno));
    if (force) {
      if (::rename(temporary.c_str(), target.c_str()) != 0) throw Failure(systemError("cannot write", target, errno));
    } else {
      if (::link(temporary.c_str(), target.c_str()) != 0) {
        if (errno == EEXIST) throw Failure(target.string() + " exists; give --force to replace it");
        throw Failure(systemError("cannot write", target, errno));
      }
      ::unlink(temporary.c_str());
    }
  } catch (const Failure&) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);  // the rename itself, to the disk; a failure here loses nothing written
    ::close(dirFd);
  }
}

fs::path hostPath(const ForumsHost& host, const std::string& argument) { return host.currentDir / argument; }

void flushOut(const ForumsHost& host) {
  host.out->flush();
  if (!*host.out) throw Failure("cannot write the text to standard output");
}

int dump(const std::vector<std::string>& operands, const ForumsHost& host) {
  if (operands.size() != 1) throw BadUsage{"dump takes one file, the forum data file"};
  fs::path file = hostPath(host, operands[0]);
  std::string bytes = readHostFile(file);
  std::optional<fs::path> settingsFile = findSettingsFile(host.currentDir, host.settingsVariable);
  Settings settings = loadSettings(host.currentDir, host.settingsVariable, CountrySettings{});
  DosPaths paths(settings.drives, host.currentDir, lettersOut(settings));
  *host.out << "# ordeline-forums dump of " << file.string() << "\n";
  if (settingsFile) {
    *host.out << "# host paths by the drives of " << settingsFile->string() << "\n";
  } else {
    *host.out << "# host paths without a settings file: no drive is mapped\n";
  }
  *host.out << forumText(bytes, forumNotes(bytes, paths));
  flushOut(host);
  return forumsDone;
}

int make(const std::vector<std::string>& operands, bool force, const ForumsHost& host) {
  if (operands.size() != 2) throw BadUsage{"make takes two files, the text and the forum data file"};
  fs::path target = hostPath(host, operands[1]);
  struct stat existing {};
  if (!force && ::lstat(target.c_str(), &existing) == 0) {
    throw Failure(target.string() + " exists; give --force to replace it");
  }
  std::string bytes = forumFileFromText(readHostFile(hostPath(host, operands[0])), operands[0]);
  writeForumFile(target, bytes, force);
  return forumsDone;
}

int runChecked(const std::vector<std::string>& arguments, const ForumsHost& host) {
  bool force = false;
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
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
  std::vector<std::string> operands(words.begin() + 1, words.end());
  if (words[0] == "dump") {
    if (force) throw BadUsage{"--force goes with make"};
    return dump(operands, host);
  }
  if (words[0] == "make") return make(operands, force, host);
  throw BadUsage{"unknown command " + words[0]};
}

}  // namespace

int runForumsCommand(const std::vector<std::string>& arguments, const ForumsHost& host) {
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
