/*
 * Runs the program under test and hands back its exit status, standard output and standard error
 * as one result. One path calls run() inside the test process, with string streams, a chosen clock
 * and optionally a test's disk in place of the host's. The other, built only off Windows, forks a
 * child and executes a built binary with a controlled environment. Most child runs share execIn,
 * which collects output in temporary files; the run with a file size limit has its own fork and
 * uses pipes. A child that does not exit normally is reported as status -1.
 */
#include "support/host_files.h"
#include "support/run_harness.h"

// The built program is started here with fork and execve; Windows starts
// it in run_harness_win32.cpp.
#ifndef _WIN32
#include <errno.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "dos/console.h"
#include "run/run.h"

#ifndef _WIN32
// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;
#endif

namespace ordeline::testing {

#ifndef _WIN32
namespace {

// Consumes the file: it is closed here, so the caller must not use it again. The rewind is needed
// because the child wrote through an inherited descriptor that shares its offset with this one.
std::string readAll(std::FILE* file) {
  std::string bytes;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

// Takes whole "NAME=value" entries. The "=" after LANG keeps that test exact, while the bare "LC_"
// prefix catches LC_ALL, LC_CTYPE and the rest of that family.
bool isLocaleVariable(const char* variable) {
  return std::strncmp(variable, "LC_", 3) == 0 || std::strncmp(variable, "LANG=", 5) == 0 ||
         std::strncmp(variable, "LANGUAGE=", 9) == 0;
}

// The environment of a built program's run: the caller's without
// ORDELINE_CFG and the locale variables, and LC_ALL = `locale`.
std::vector<std::string> programEnvironment(const std::string& locale) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "ORDELINE_CFG=", 13) != 0 && !isLocaleVariable(*variable)) {
      environment.emplace_back(*variable);
    }
  }
  // Inherited LC_ALL entries were dropped in the loop, so this is the only one the program finds.
  environment.push_back("LC_ALL=" + locale);
  return environment;
}

// The result points into `words`, which must outlive it and stay unchanged until execve. The
// closing null is how execve finds the end of the array.
std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> list;
  for (std::string& word : words) list.push_back(word.data());
  list.push_back(nullptr);
  return list;
}

// Runs `program` in `dir`, `inChild` first in the child; the output is
// gathered in temporary files.
RunResult execIn(const std::string& builtProgram, const std::filesystem::path& dir,
                 const std::vector<std::string>& arguments, const std::string& locale,
                 const std::function<bool()>& inChild) {
  std::vector<std::string> environment = programEnvironment(locale);
  std::vector<char*> envp = pointers(environment);
  std::vector<std::string> words = {builtProgram};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = pointers(words);
  std::string where = dir.string();

  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) throw std::runtime_error("no temporary file for the program's output");
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    // `inChild` comes first, so a change of user already governs the chdir and the execve. Status
    // 126 means that this setup failed, 127 that the program could not be executed; both reach the
    // caller as ordinary exit statuses, not as exceptions.
    if (!inChild() || ::chdir(where.c_str()) != 0 || ::dup2(fileno(out), 1) < 0 || ::dup2(fileno(err), 2) < 0) {
      ::_exit(126);
    }
    ::execve(words[0].c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  // Waiting before reading is fine here, because output goes to files and cannot block the child
  // as a full pipe would.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) throw std::runtime_error("cannot run " + builtProgram);
  RunResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = readAll(out);
  result.err = readAll(err);
  return result;
}

// The user changes last: once root is given up, the process may no longer set its groups.
bool becomes(const HostUser& who) {
  return ::setgroups(0, nullptr) == 0 && ::setgid(who.group) == 0 && ::setuid(who.user) == 0;
}

}  // namespace

RunResult execProgram(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                      const std::string& locale) {
  return execBuilt(ORDELINE_PROGRAM, dir, arguments, locale);
}

RunResult execBuilt(const std::string& builtProgram, const std::filesystem::path& dir,
                    const std::vector<std::string>& arguments, const std::string& locale) {
  return execIn(builtProgram, dir, arguments, locale, [] { return true; });
}

RunResult execProgramAs(const HostUser& who, const std::filesystem::path& dir,
                        const std::vector<std::string>& arguments) {
  return execIn(ORDELINE_PROGRAM, dir, arguments, "C", [&] { return becomes(who); });
}

bool mayRunAs(const HostUser& who) {
  if (::geteuid() != 0) return false;
  pid_t pid = ::fork();
  // The change of user is tried in a throwaway child, since the test process could not take it
  // back.
  if (pid == 0) ::_exit(becomes(who) ? 0 : 1);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

RunResult execProgramWithFileLimit(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                                   std::uint64_t limit) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> environment = programEnvironment("C");
  std::vector<char*> envp = pointers(environment);
  std::vector<std::string> words = {ORDELINE_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = pointers(words);
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // Descriptors 1 and 2 keep the write ends open, so the originals are not passed on to the
    // program.
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    // The signal that would end the program is ignored, as a program sees
    // it when the disk itself is full.
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are the same.
    struct rlimit bound{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &bound);
    ::execve(words[0].c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // With the parent's write ends closed, the reads below end once the child's side is closed too.
  // They come before waitpid because a child stuck on a full pipe would never exit.
  RunResult result;
  // The program's output is small; reading one pipe to its end before the
  // other cannot block the program.
  result.out = readAll(out[0]);
  result.err = readAll(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Leaves `fd` open for the caller to close, unlike the overload for a FILE. An interrupted read is
// retried; another error ends the loop and returns the bytes gathered so far.
std::string readAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}
#endif

RunResult runProgram(const RunSetup& setup, const std::vector<std::string>& arguments) {
  return runProgram(setup, arguments, fixedClock(setup.now));
}

RunResult runProgram(const RunSetup& setup, const std::vector<std::string>& arguments, Clock clock) {
  // The host holds plain pointers to these two streams, so they must live until run() has
  // returned.
  std::ostringstream out;
  std::ostringstream err;
  Host host;
  host.currentDir = hostPathOf(setup.currentDir);
  host.settingsVariable = setup.settingsVariable;
  host.localeCountry = setup.country;
  host.disk = setup.disk ? *setup.disk : hostDisk();
  host.clock = std::move(clock);
  host.console = Console{&out, setup.utf8Console};
  host.errors = &err;
  host.walkBoardPaths = setup.walkBoardPaths;
  RunResult result;
  result.status = run(arguments, host);
  result.out = out.str();
  result.err = err.str();
  return result;
}

// {"a", "b"} gives "a\nb\n", and an empty list gives an empty text.
std::string consoleLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string fileLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace ordeline::testing
