// ordeline-forums: makes a forum data file from text and prints one as text.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "forums_command.h"

int main(int argc, char** argv) {
  ordeline::ForumsHost host;
  std::error_code error;
  host.currentDir = std::filesystem::current_path(error);
  if (error) {
    std::cerr << "ordeline-forums: cannot find the current directory: " << error.message() << "\n";
    return ordeline::forumsFault;
  }
  if (const char* variable = std::getenv("ORDELINE_CFG")) host.settingsVariable = std::string(variable);
  host.out = &std::cout;
  host.errors = &std::cerr;
  return ordeline::runForumsCommand(std::vector<std::string>(argv + 1, argv + argc), host);
}
