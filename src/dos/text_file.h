#pragma once

// Text files of the board: lines are read as DOS reads them (CR LF, a lone
// CR or a lone LF ends a line, NUL dropped, Ctrl-Z ends the file) and
// written ending in CR LF, with no Ctrl-Z. A Ctrl-Z with text after it
// (more than Ctrl-Z, NUL, blank, CR and LF bytes) only ends its line, or is
// dropped at the start of one: Unix tools append past a DOS file's mark. An
// open file keeps a pointer to its DosPaths, which must outlive it.
//
// Files are opened by the DOS rules (see file_rules.h); files the program
// creates belong to the board (see file_owner.h). A file rewritten whole
// goes through a replacement (see replacement.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/board_root.h"
#include "dos/dos_path.h"
#include "dos/file_owner.h"

namespace ordeline {

// An open text file. Its fields belong to the file layer (text_file.cpp,
// replacement.cpp); everyone else uses the functions below.
struct TextFile {
  TextFile() = default;
  TextFile(TextFile&& other) noexcept;
  TextFile& operator=(TextFile&& other) noexcept;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();  // closes without reporting; closeFile reports

  bool isOpen() const { return handle.isOpen(); }
  const HostPath& hostPath() const { return host; }

  File handle;
  bool writing = false;
  bool ended = false;  // a Ctrl-Z or the physical end was reached
  DosPaths* paths = nullptr;
  HostPath host;
  std::string dosPath;  // for messages
  std::string buffer;
  std::size_t position = 0;
  std::size_t filled = 0;  // bytes of buffer read from the file (reading)
  std::int64_t bufferOffset = 0;  // where buffer stands in the file (reading)
  // The offset of the file's last byte that a Ctrl-Z before it does not end
  // the file at, -1 for none; looked for at the first Ctrl-Z read.
  std::int64_t lastText = -2;
  // Appending at a Ctrl-Z cuts the file there, but only once something is
  // written: opening and closing again must leave the file as it was.
  std::int64_t truncateAt = -1;
  // Appending: the size at opening, until the first write has found where
  // writing starts; -1 after.
  std::int64_t appendSize = -1;
  bool appendReadable = true;
  // A replacement writes here and is renamed over target when committed,
  // both in directory, the target's directory as found in the board.
  HostPath temporary;
  HostPath target;
  BoardDirectory directory;
};

// Throws Failure: missing file, invalid path, access refused, not a file.
TextFile openForReading(DosPaths& paths, std::string_view dosPath);
// Creates or empties. A read-only file (no write bits) refuses.
TextFile openForWriting(DosPaths& paths, std::string_view dosPath);
// Creates when missing; writing starts at the first Ctrl-Z among the last
// 128 bytes, or at the end.
TextFile openForAppending(DosPaths& paths, std::string_view dosPath);

// Throws Failure when the end of the file has been reached already.
std::string readLine(TextFile& file);
// readLine into `line`, whose room is used again: for loops over many lines.
void readLineInto(TextFile& file, std::string& line);
// True when no byte is left or the next byte is a Ctrl-Z that ends the file.
bool atEnd(TextFile& file);
// The text and CR LF. Throws Failure when it cannot be written.
void writeLine(TextFile& file, std::string_view text);
// Writes out what is buffered; throws Failure when that fails.
void flushFile(TextFile& file);
// Flushes and closes; throws Failure when the data could not be written.
// A closed file stays closed. A replacement is committed.
void closeFile(TextFile& file);

// The owner, group and mode of an open file, as its disk tells them.
std::optional<FileOwner> ownerOf(const TextFile& file);
// Gives them to an open file, as far as the run may: a file written afresh
// in place of another keeps the other's.
void keepOwner(TextFile& file, const FileOwner& owner);

}  // namespace ordeline
