#include "host/console_output.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <streambuf>
#include <string>

namespace ordeline {

namespace {

// Collects the stream's bytes and hands them to the console as characters
// when the stream is flushed; a UTF-8 sequence cut at a flush waits for the
// rest of it.
class WideConsoleBuffer : public std::streambuf {
 public:
  explicit WideConsoleBuffer(HANDLE console) : console_(console) { setp(area_, area_ + sizeof area_); }
  ~WideConsoleBuffer() override {
    take();
    show(bytes_.size());
  }

 protected:
  int_type overflow(int_type c) override {
    take();
    if (!traits_type::eq_int_type(c, traits_type::eof())) bytes_ += traits_type::to_char_type(c);
    return show(wholeCharacters(bytes_)) ? traits_type::not_eof(c) : traits_type::eof();
  }

  int sync() override {
    take();
    return show(wholeCharacters(bytes_)) ? 0 : -1;
  }

 private:
  void take() {
    bytes_.append(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(area_, area_ + sizeof area_);
  }

  // Writes the first `count` bytes and lets go of them.
  bool show(std::size_t count) {
    std::u16string characters = consoleCharacters(std::string_view(bytes_).substr(0, count));
    bytes_.erase(0, count);
    const char16_t* next = characters.data();
    std::size_t left = characters.size();
    while (left > 0) {
      DWORD part = left > 8192 ? 8192 : static_cast<DWORD>(left);
      DWORD written = 0;
      if (!::WriteConsoleW(console_, next, part, &written, nullptr) || written == 0) return false;
      next += written;
      left -= written;
    }
    return true;
  }

  HANDLE console_;
  std::string bytes_;
  char area_[4096];
};

HANDLE consoleOf(StandardStream which) {
  HANDLE handle = ::GetStdHandle(which == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

}  // namespace

struct ConsoleConverter {
  ConsoleConverter(std::ostream& stream, HANDLE console)
      : stream(stream), buffer(console), original(stream.rdbuf(&buffer)) {}
  ~ConsoleConverter() {
    stream.flush();
    stream.rdbuf(original);
  }

  std::ostream& stream;
  WideConsoleBuffer buffer;
  std::streambuf* original;
};

ConsoleOutput::ConsoleOutput(std::ostream& stream, StandardStream which) {
  stream.flush();
  if (HANDLE console = consoleOf(which)) {
    converter_ = std::make_unique<ConsoleConverter>(stream, console);
  } else {
    // A file or a pipe gets the bytes as they are, with no CR put before
    // each LF.
    ::_setmode(::_fileno(which == StandardStream::output ? stdout : stderr), _O_BINARY);
  }
}

ConsoleOutput::~ConsoleOutput() = default;

}  // namespace ordeline
