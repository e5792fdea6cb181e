/*
 * Copies the program's words and environment values into strings, byte for byte.
 */
#include "host/program_arguments.h"

#include <cstdlib>

namespace ordeline {

std::vector<std::string> programArguments(int argc, char** argv) {
  // With an argc of 0 the range below would start after its end.
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::string> environmentVariable(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

}  // namespace ordeline
