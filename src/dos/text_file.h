#pragma once

// Text files of the board: lines are read as DOS reads them (CR LF, a lone
// CR or a lone LF ends a line, NUL dropped, Ctrl-Z ends the file) and
// written ending in CR LF, with no Ctrl-Z. A Ctrl-Z with text after it
// (more than Ctrl-Z, NUL, blank, CR and LF bytes) only ends its line, or is
// dropped at the start of one: Unix tools append past a DOS file's mark. An open file keeps a pointer to
// its DosPaths, which must outlive it.
//
// Every change that the program makes to the host's files goes through the
// functions below, and is made beneath the board's directories (see
// board_root.h): one that a link takes out of the board is refused with
// LeadsOutside, and a link to a missing file is never created through.
// Files it creates belong to the board (see file_owner.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/board_root.h"
#include "dos/dos_path.h"
#include "dos/file_owner.h"
#include "dos/file_stamp.h"

namespace ordeline {

// How a replacement ended that was not refused (see commitReplacement).
enum class Replacement { made, fileChanged };

class TextFile {
 public:
  TextFile() = default;
  TextFile(TextFile&& other) noexcept;
  TextFile& operator=(TextFile&& other) noexcept;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();  // closes without reporting; closeFile reports

  bool isOpen() const { return file_.isOpen(); }
  const HostPath& hostPath() const { return hostPath_; }

 private:
  friend TextFile openTextFile(DosPaths&, std::string_view, int);
  friend std::string readLine(TextFile&);
  friend void readLineInto(TextFile&, std::string&);
  friend bool atEnd(TextFile&);
  friend void writeLine(TextFile&, std::string_view);
  friend void closeFile(TextFile&);
  friend void flushFile(TextFile&);
  friend TextFile openReplacement(DosPaths&, std::string_view);
  friend Replacement commitReplacement(TextFile&, const std::optional<FileStamp>&);
  friend void discardReplacement(TextFile&) noexcept;
  friend std::optional<FileOwner> ownerOf(const TextFile&);
  friend void keepOwner(TextFile&, const FileOwner&);
  bool fill();
  bool endsFile(std::size_t at);
  void release() noexcept;

  File file_;
  bool writing_ = false;
  bool ended_ = false;  // a Ctrl-Z or the physical end was reached
  DosPaths* paths_ = nullptr;
  HostPath hostPath_;
  std::string dosPath_;  // for messages
  std::string buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;  // bytes of buffer_ read from the file (reading)
  std::int64_t bufferOffset_ = 0;  // where buffer_ stands in the file (reading)
  // The offset of the file's last byte that a Ctrl-Z before it does not end
  // the file at, -1 for none; looked for at the first Ctrl-Z read.
  std::int64_t lastText_ = -2;
  // Appending at a Ctrl-Z cuts the file there, but only once something is
  // written: opening and closing again must leave the file as it was.
  std::int64_t truncateAt_ = -1;
  // Appending: the size at opening, until the first write has found where
  // writing starts; -1 after.
  std::int64_t appendSize_ = -1;
  bool appendReadable_ = true;
  // A replacement writes here and is renamed over target_ when committed,
  // both in directory_, the target's directory as found in the board.
  HostPath temporary_;
  HostPath target_;
  BoardDirectory directory_;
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
// A closed file stays closed.
void closeFile(TextFile& file);

// Whether openForReading would open the file, found out without opening
// it: from the directory cache where it can tell, and the file's
// permission for the program. The entry check asks this of every entry.
bool opensForReading(DosPaths& paths, std::string_view dosPath);
// The same for `directory` + `name`.
bool opensForReading(DosPaths& paths, std::string_view directory, std::string_view name);

// Whether a DOS path names a directory that can be opened and searched now,
// asked of the host itself rather than of the directory cache.
bool opensAsDirectory(DosPaths& paths, std::string_view dosPath);

// Fails for a missing file, an open one, or a read-only one. A link is
// removed itself, but not one that leads out of the board (LeadsOutside).
void deleteFile(DosPaths& paths, std::string_view dosPath);

// Rewriting a file so that a failure never leaves it half written: the lines
// go to a temporary file beside it, named so that DOS programs cannot see
// it. Opening refuses what openForWriting refuses.
TextFile openReplacement(DosPaths& paths, std::string_view dosPath);
// Flushes the temporary file to the disk and renames it over the file (over
// a symbolic link's target), with the old file's permission bits, owner and
// group (a new file gets its directory's owner and group, see file_owner.h). Throws Failure, having removed the temporary file, when any of it
// fails; the old file is then untouched. closeFile on a replacement commits.
// With `unchangedFrom`, the file's stamp is looked at last, after the flush
// and just before the rename: a file that no longer has that stamp was
// changed by someone else, and is left as it is (fileChanged) with the
// temporary file removed.
Replacement commitReplacement(TextFile& file, const std::optional<FileStamp>& unchangedFrom = std::nullopt);
// Removes the temporary file; the old file stays as it was. Does nothing to
// a closed file.
void discardReplacement(TextFile& file) noexcept;
// Whether a host name has the form of a replacement's temporary file:
// "." + the file's name + ".ordeline".
bool isReplacementName(std::string_view hostName);

// The owner, group and mode of an open file, as its disk tells them.
std::optional<FileOwner> ownerOf(const TextFile& file);
// Gives them to an open file, as far as the run may: a file written afresh
// in place of another keeps the other's.
void keepOwner(TextFile& file, const FileOwner& owner);

// Byte-addressed reading (the forum data file). A read that reaches past
// the end delivers what exists, fills the rest with zero bytes and sets the
// end indicator; a complete read clears it. It starts clear.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  bool isOpen() const { return file_.isOpen(); }

 private:
  friend RecordFile openRecords(DosPaths&, std::string_view);
  friend std::string readRecord(RecordFile&, std::uint64_t, std::size_t);
  friend bool atEnd(const RecordFile&);
  friend void closeFile(RecordFile&);
  void release() noexcept;

  File file_;
  bool ended_ = false;
  DosPaths* paths_ = nullptr;
  HostPath hostPath_;
  std::string dosPath_;  // for messages
};

RecordFile openRecords(DosPaths& paths, std::string_view dosPath);
std::string readRecord(RecordFile& file, std::uint64_t offset, std::size_t size);
bool atEnd(const RecordFile& file);
void closeFile(RecordFile& file);

}  // namespace ordeline
