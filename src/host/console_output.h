#pragma once

// Standard output and standard error as the host's console takes them. A
// Windows console takes characters, not bytes: while standard output or
// error is one, what the program writes to its stream is converted for it,
// and every character shows, whatever the console's code page. A file or a
// pipe gets the bytes as they are, as every POSIX host does (on Windows the
// C library's text mode, which adds a CR to each LF, is turned off).

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace ordeline {

enum class StandardStream { output, error };

// The host's converting buffer, where its console needs one.
struct ConsoleConverter;

// Held while the program writes to `stream`, which is the C++ stream of
// `which`: the stream goes through a converting buffer while this lives,
// where the host's console needs one.
class ConsoleOutput {
 public:
  ConsoleOutput(std::ostream& stream, StandardStream which);
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;
  ~ConsoleOutput();  // writes what is left and gives the stream its buffer back

  // Whether the stream's bytes are converted: then console lines are best
  // written in UTF-8, which holds every character.
  bool converts() const { return converter_ != nullptr; }

 private:
  std::unique_ptr<ConsoleConverter> converter_;
};

// The characters (UTF-16) of bytes written for a converting console: UTF-8,
// a byte of no well-formed sequence taken as code page 437 (an error line
// may hold a DOS name as it is).
std::u16string consoleCharacters(std::string_view bytes);

// How many of the bytes hold whole characters: all but a UTF-8 sequence cut
// at their end, which waits for the rest.
std::size_t wholeCharacters(std::string_view bytes);

}  // namespace ordeline
