// ordeline-forums: makes a forum data file from text and prints one as text.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "forums_command.h"
#include "host/console_output.h"
#include "host/disk.h"
#include "host/host_path.h"

int main(int argc, char** argv) {
  ordeline::ConsoleOutput output(std::cout, ordeline::StandardStream::output);
  ordeline::ConsoleOutput errors(std::cerr, ordeline::StandardStream::error);
  ordeline::ForumsHost host;
  ordeline::CurrentDirectory current = ordeline::currentDirectory();
  host.currentDir = current.path;
  if (current.error) {
    std::cerr << "ordeline-forums: cannot find the current directory: " << ordeline::hostMessage(current.error) << "\n";
    return ordeline::forumsFault;
  }
  if (const char* variable = std::getenv("ORDELINE_CFG")) host.settingsVariable = std::string(variable);
  host.out = &std::cout;
  host.errors = &std::cerr;
  host.disk = ordeline::hostDisk();
  return ordeline::runForumsCommand(std::vector<std::string>(argv + 1, argv + argc), host);
}
