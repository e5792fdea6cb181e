#include "support/run_harness.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "platform/console.h"
#include "run/run.h"

extern char** environ;

namespace ordeline::testing {

namespace {

std::string readAll(std::FILE* file) {
  std::string bytes;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

bool isLocaleVariable(const char* variable) {
  return std::strncmp(variable, "LC_", 3) == 0 || std::strncmp(variable, "LANG=", 5) == 0 ||
         std::strncmp(variable, "LANGUAGE=", 9) == 0;
}

}  // namespace

RunResult execProgram(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                      const std::string& locale) {
  return execBuilt(ORDELINE_PROGRAM, dir, arguments, locale);
}

RunResult execBuilt(const std::string& builtProgram, const std::filesystem::path& dir,
                    const std::vector<std::string>& arguments, const std::string& locale) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "ORDELINE_CFG=", 13) != 0 && !isLocaleVariable(*variable)) {
      environment.emplace_back(*variable);
    }
  }
  environment.push_back("LC_ALL=" + locale);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = builtProgram;
  std::vector<std::string> words = arguments;
  std::vector<char*> argv = {program.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string where = dir.string();

  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) throw std::runtime_error("no temporary file for the program's output");
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(where.c_str()) != 0 || ::dup2(fileno(out), 1) < 0 || ::dup2(fileno(err), 2) < 0) ::_exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) throw std::runtime_error("cannot run " + program);
  RunResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = readAll(out);
  result.err = readAll(err);
  return result;
}

RunResult runProgram(const RunSetup& setup, const std::vector<std::string>& arguments) {
  return runProgram(setup, arguments, fixedClock(setup.now));
}

RunResult runProgram(const RunSetup& setup, const std::vector<std::string>& arguments, Clock clock) {
  std::ostringstream out;
  std::ostringstream err;
  Host host;
  host.currentDir = setup.currentDir;
  host.settingsVariable = setup.settingsVariable;
  host.localeCountry = setup.country;
  host.clock = std::move(clock);
  host.console = Console{&out, setup.utf8Console};
  host.errors = &err;
  host.beforeReplacing = setup.beforeReplacing;
  host.walkBoardPaths = setup.walkBoardPaths;
  RunResult result;
  result.status = run(arguments, host);
  result.out = out.str();
  result.err = err.str();
  return result;
}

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

}  // namespace ordeline::testing
