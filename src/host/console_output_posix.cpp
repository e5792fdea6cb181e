#include "host/console_output.h"

namespace ordeline {

// A POSIX terminal takes bytes: the stream stays as it is.
struct ConsoleConverter {};

ConsoleOutput::ConsoleOutput(std::ostream&, StandardStream) {}

ConsoleOutput::~ConsoleOutput() = default;

}  // namespace ordeline
