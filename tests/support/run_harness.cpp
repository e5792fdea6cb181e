#include "support/run_harness.h"

#include <errno.h>
#include <unistd.h>

#include <sstream>

#include "platform/console.h"
#include "run/run.h"

namespace ordeline::testing {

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
