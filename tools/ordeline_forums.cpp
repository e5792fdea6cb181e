// ordeline-forums: makes a forum data file from text and prints one as text.

#include <iostream>
#include <string>
#include <vector>

#include "forums_command.h"
#include "host/console_output.h"
#include "host/disk.h"
#include "host/host_path.h"
#include "host/program_arguments.h"

int main(int argc, char** argv) {
  // Both objects last until main returns, so they are still alive for the early error message and
  // for everything the command prints.
  ordeline::ConsoleOutput output(std::cout, ordeline::StandardStream::output);
  ordeline::ConsoleOutput errors(std::cerr, ordeline::StandardStream::error);
  ordeline::ForumsHost host;
  ordeline::CurrentDirectory current = ordeline::currentDirectory();
  host.currentDir = current.path;
  // Stops here because the command joins its operands to currentDir.
  if (current.error) {
    std::cerr << "ordeline-forums: cannot find the current directory: " << ordeline::hostMessage(current.error) << "\n";
    return ordeline::forumsFault;
  }
  host.settingsVariable = ordeline::environmentVariable("ORDELINE_CFG");
  // The stream pointers start null and the command dereferences them unchecked, so both must be
  // set before the call.
  host.out = &std::cout;
  host.errors = &std::cerr;
  host.disk = ordeline::hostDisk();
  // Its words are host paths.
  return ordeline::runForumsCommand(ordeline::programArguments(argc, argv), host);
}
