#include "dos/text_file.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

#include "host/disk.h"
#include "host/host_error.h"
#include "text/failure.h"

namespace ordeline {

namespace {

enum OpenWay { forReading = 0, forWriting = 1, forAppending = 2 };

constexpr std::size_t chunkSize = 64 * 1024;
constexpr std::size_t firstChunkSize = 4 * 1024;
constexpr char ctrlZ = 0x1A;
// A replacement's temporary file is its file's name between these.
constexpr std::string_view replacementLead = ".";
constexpr std::string_view replacementTail = ".ordeline";
// Where an appended file's end-of-file mark is looked for.
constexpr std::int64_t markWindow = 128;

Failure notAFile(const std::string& what, const FileStatus& status) {
  std::string reason = status.type == EntryType::directory ? "is a directory" : "is not a regular file";
  return Failure(what + reason, Failure::Kind::notAFile, reason);
}

Failure readOnlyFile(const std::string& what) {
  return Failure(what + "the file is read-only", Failure::Kind::readOnly, "the file is read-only");
}

// A link whose target is missing: creating through it would make a file
// wherever the link's maker chose.
constexpr std::string_view danglingLink = "it is a link to a file that is not there";

// Where a file to be changed lies in the board, every link resolved. A
// place outside the board is refused before anything is opened.
BoardPlace placeForChange(DosPaths& paths, const HostPath& host, bool followLastLink, const std::string& what) {
  BoardPlace place = placeInBoard(paths.board(), host, followLastLink);
  if (place.outside) throw LeadsOutside(what + "leads outside the board");
  if (place.error) throw hostFailure(what, place.error);
  if (followLastLink && place.throughLink && place.statError.is(HostErrorKind::missing)) {
    throw Failure(what + std::string(danglingLink), Failure::Kind::notFound, std::string(danglingLink));
  }
  return place;
}

// A file whose write bits are all clear is read-only, as with the DOS
// attribute; root must be stopped explicitly.
bool isReadOnly(const FileStatus& status) { return (status.permissions & 0222) == 0; }

struct HostFile {
  File file;
  HostPath hostPath;
  std::int64_t size = 0;
  bool readable = true;
};

void closeQuietly(Disk& disk, File file) {
  if (file.isOpen()) disk.close(file);
}

// Resolves the DOS path, applies the DOS rules (regular files only,
// read-only refused for writing) and opens the host file.
HostFile openHost(DosPaths& paths, std::string_view dosPath, int way, std::string_view verb) {
  std::string what = std::string(verb) + " " + std::string(dosPath) + ": ";
  HostFile file;
  try {
    file.hostPath = way == forReading ? paths.findExisting(dosPath) : paths.findForCreating(dosPath);
  } catch (const Failure& failure) {
    throw Failure(std::string(verb) + " " + failure.what(), failure.kind, failure.reason);
  }

  Disk& disk = paths.disk();
  bool created = false;
  if (way == forReading) {
    // A pipe never holds the opening up; it is refused below.
    Opened opened = disk.openForReading(file.hostPath);
    file.file = opened.file;
    if (opened.error) {
      // A socket, say, fails to open at all: named for what it is.
      StatusAnswer status = disk.status(file.hostPath);
      if (!status.error && status.status.type != EntryType::regular) throw notAFile(what, status.status);
      throw hostFailure(what, opened.error);
    }
  } else {
    // Checked before opening, which would truncate a read-only file or
    // create through a name that is not a regular file.
    BoardPlace place = placeForChange(paths, file.hostPath, true, what);
    FileStatus status = place.status;
    if (!place.statError) {
      if (status.type != EntryType::regular) throw notAFile(what, status);
      if (isReadOnly(status)) throw readOnlyFile(what);
    } else if (!place.statError.is(HostErrorKind::missing)) {
      throw hostFailure(what, place.statError);
    }

    // Opened in the directory found, never through a link: the place is
    // where links led already.
    bool creating = place.statError.is(HostErrorKind::missing);
    auto openPlace = [&](WriteOpening::Way openWay) {
      Opened opened = disk.openIn(place.directory.file(), place.name, WriteOpening{openWay, creating});
      if (opened.error.is(HostErrorKind::exists) && creating) {
        // Made by someone else since the look: opened as it now is.
        creating = false;
        opened = disk.openIn(place.directory.file(), place.name, WriteOpening{openWay, false});
      } else if (opened.error.is(HostErrorKind::missing) && !creating) {
        // Removed since the look (by the run itself, on a disk that keeps
        // its changes apart): made afresh.
        creating = true;
        opened = disk.openIn(place.directory.file(), place.name, WriteOpening{openWay, true});
      }
      return opened;
    };
    Opened opened = openPlace(way == forWriting ? WriteOpening::Way::emptying : WriteOpening::Way::keeping);
    file.readable = way != forWriting;
    if (opened.error && way == forAppending && opened.error.is(HostErrorKind::denied)) {
      // Write permission without read permission: append at the end.
      opened = openPlace(WriteOpening::Way::writeOnly);
      file.readable = false;
    }
    if (opened.error) throw hostFailure(what, opened.error);
    file.file = opened.file;
    created = creating;
    if (created) giveDirectoryOwner(disk, file.file, place.directory.file());
  }

  StatusAnswer opened = disk.statusOfOpen(file.file);
  if (opened.error) {
    closeQuietly(disk, file.file);
    throw hostFailure(what, opened.error);
  }
  if (opened.status.type != EntryType::regular) {
    closeQuietly(disk, file.file);
    throw notAFile(what, opened.status);
  }
  if (way != forReading && !created && isReadOnly(opened.status)) {
    closeQuietly(disk, file.file);
    throw readOnlyFile(what);
  }
  file.size = opened.status.size;
  return file;
}

// The offset of the first Ctrl-Z among the last bytes of the file, or its size.
std::int64_t appendOffset(Disk& disk, const HostFile& file, const std::string& what) {
  if (!file.readable || file.size == 0) return file.size;
  std::int64_t count = std::min(markWindow, file.size);
  std::int64_t start = file.size - count;
  char tail[markWindow];
  ReadAnswer read = readFullyAt(disk, file.file, start, tail, static_cast<std::size_t>(count));
  if (read.error) throw hostFailure(what, read.error);
  auto got = static_cast<std::int64_t>(read.size);
  const char* mark = std::find(tail, tail + got, ctrlZ);
  return mark == tail + got ? file.size : start + (mark - tail);
}

// The bytes that may follow the Ctrl-Z that ends a file.
bool isTrailing(char c) { return c == ctrlZ || c == '\0' || c == ' ' || c == '\r' || c == '\n'; }

// The offset of the last byte of `bytes` that may not follow an ending Ctrl-Z, or -1.
std::int64_t lastTextIn(const char* bytes, std::size_t size) {
  while (size > 0 && isTrailing(bytes[size - 1])) --size;
  return static_cast<std::int64_t>(size) - 1;
}

bool isLineStop(char c) { return c == '\r' || c == '\n' || c == '\0' || c == ctrlZ; }

// The first CR, LF, NUL or Ctrl-Z in data[at, size), or size. Sixteen
// bytes are tested at once where the processor can; then, as all four are
// below 0x20, eight bytes without such a byte are passed over at once.
std::size_t lineStop(const char* data, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128(), eof = _mm_set1_epi8(ctrlZ);
  while (at + 16 <= size) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                                 _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, eof)));
    if (int found = _mm_movemask_epi8(stops); found != 0) return at + static_cast<std::size_t>(__builtin_ctz(found));
    at += 16;
  }
#endif
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  while (at + 8 <= size) {
    std::uint64_t word;
    std::memcpy(&word, data + at, sizeof word);
    // A high bit is set for every byte below 0x20 (and for none of those
    // from 0x20 up; bytes from 0x80 have their own high bit masked off).
    if (((word - 0x20 * ones) & ~word & highs) != 0) break;
    at += 8;
  }
  while (at < size && !isLineStop(data[at])) ++at;
  return at;
}

std::string notOpen(std::string_view verb) { return std::string(verb) + ": the file is not open"; }

}  // namespace

TextFile openTextFile(DosPaths& paths, std::string_view dosPath, int way) {
  HostFile host = openHost(paths, dosPath, way, "cannot open");
  if (way != forReading) paths.noteCreated(host.hostPath);
  TextFile file;
  file.file_ = host.file;
  file.writing_ = way != forReading;
  file.paths_ = &paths;
  file.hostPath_ = host.hostPath;
  file.dosPath_ = std::string(dosPath);
  if (way == forAppending) {
    // Where writing starts is looked for at the first write: a file opened
    // for appending and closed again, as a list's opening probe does, is
    // never read.
    file.appendSize_ = host.size;
    file.appendReadable_ = host.readable;
  }
  paths.noteOpened(host.hostPath);
  return file;
}

TextFile openForReading(DosPaths& paths, std::string_view dosPath) {
  return openTextFile(paths, dosPath, forReading);
}

TextFile openForWriting(DosPaths& paths, std::string_view dosPath) {
  return openTextFile(paths, dosPath, forWriting);
}

TextFile openForAppending(DosPaths& paths, std::string_view dosPath) {
  return openTextFile(paths, dosPath, forAppending);
}

TextFile::TextFile(TextFile&& other) noexcept
    : file_(std::exchange(other.file_, File{})),
      writing_(other.writing_),
      ended_(other.ended_),
      paths_(std::exchange(other.paths_, nullptr)),
      hostPath_(std::move(other.hostPath_)),
      dosPath_(std::move(other.dosPath_)),
      buffer_(std::move(other.buffer_)),
      position_(std::exchange(other.position_, 0)),
      filled_(std::exchange(other.filled_, 0)),
      bufferOffset_(std::exchange(other.bufferOffset_, 0)),
      lastText_(std::exchange(other.lastText_, -2)),
      truncateAt_(std::exchange(other.truncateAt_, -1)),
      appendSize_(std::exchange(other.appendSize_, -1)),
      appendReadable_(other.appendReadable_),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      directory_(std::move(other.directory_)) {
  other.buffer_.clear();
  other.temporary_.clear();
}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    release();
    file_ = std::exchange(other.file_, File{});
    writing_ = other.writing_;
    ended_ = other.ended_;
    paths_ = std::exchange(other.paths_, nullptr);
    hostPath_ = std::move(other.hostPath_);
    dosPath_ = std::move(other.dosPath_);
    buffer_ = std::move(other.buffer_);
    other.buffer_.clear();
    position_ = std::exchange(other.position_, 0);
    filled_ = std::exchange(other.filled_, 0);
    bufferOffset_ = std::exchange(other.bufferOffset_, 0);
    lastText_ = std::exchange(other.lastText_, -2);
    truncateAt_ = std::exchange(other.truncateAt_, -1);
    appendSize_ = std::exchange(other.appendSize_, -1);
    appendReadable_ = other.appendReadable_;
    temporary_ = std::move(other.temporary_);
    other.temporary_.clear();
    target_ = std::move(other.target_);
    directory_ = std::move(other.directory_);
  }
  return *this;
}

TextFile::~TextFile() { release(); }

void TextFile::release() noexcept {
  if (!temporary_.empty()) {
    // A rewrite that was never committed leaves the old file as it was.
    discardReplacement(*this);
    return;
  }
  if (!file_.isOpen()) return;
  if (writing_) {
    try {
      flushFile(*this);
    } catch (...) {
      // Nobody is left to tell; closeFile is the reporting way.
    }
  }
  if (file_.isOpen()) paths_->disk().close(file_);
  file_ = File{};
  if (paths_ != nullptr) paths_->noteClosed(hostPath_);
  paths_ = nullptr;
  buffer_.clear();
  position_ = 0;
  filled_ = 0;
}

bool TextFile::fill() {
  if (position_ < filled_) return true;
  // Small first, as most listings are; a file that fills it is read in
  // large chunks. The buffer keeps its size, so it is cleared only once.
  if (buffer_.empty()) {
    buffer_.resize(firstChunkSize);
  } else if (filled_ == buffer_.size() && buffer_.size() < chunkSize) {
    buffer_.resize(chunkSize);
  }
  bufferOffset_ += static_cast<std::int64_t>(filled_);
  position_ = 0;
  filled_ = 0;
  ReadAnswer got = paths_->disk().read(file_, buffer_.data(), buffer_.size());
  if (got.error) throw hostFailure("cannot read " + dosPath_ + ": ", got.error);
  filled_ = got.size;
  return got.size > 0;
}

namespace {

void requireReading(const TextFile& file, bool writing, std::string_view dosPath) {
  if (!file.isOpen()) throw Failure(notOpen("cannot read"));
  if (writing) throw Failure("cannot read " + std::string(dosPath) + ": it is open for writing");
}

}  // namespace

// Whether the Ctrl-Z at buffer_[at] has only trailing bytes after it. The
// tail is looked at once, at the first Ctrl-Z, backwards from the end: mostly
// a line end or two, so the text is not read twice.
bool TextFile::endsFile(std::size_t at) {
  if (lastText_ < -1) {
    Disk& disk = paths_->disk();
    StatusAnswer status = disk.statusOfOpen(file_);
    if (status.error) throw hostFailure("cannot read " + dosPath_ + ": ", status.error);
    char tail[firstChunkSize];
    std::int64_t end = status.status.size;
    lastText_ = -1;
    while (end > 0 && lastText_ < 0) {
      std::int64_t start = end - std::min<std::int64_t>(end, sizeof tail);
      ReadAnswer got = disk.readAt(file_, start, tail, static_cast<std::size_t>(end - start));
      if (got.error) throw hostFailure("cannot read " + dosPath_ + ": ", got.error);
      // Short only where the file was cut meanwhile: what is left counts.
      std::int64_t last = lastTextIn(tail, got.size);
      if (last >= 0) lastText_ = start + last;
      end = start;
    }
  }
  return bufferOffset_ + static_cast<std::int64_t>(at) > lastText_;
}

bool atEnd(TextFile& file) {
  requireReading(file, file.writing_, file.dosPath_);
  if (file.ended_) return true;
  if (!file.fill() || (file.buffer_[file.position_] == ctrlZ && file.endsFile(file.position_))) file.ended_ = true;
  return file.ended_;
}

std::string readLine(TextFile& file) {
  std::string line;
  readLineInto(file, line);
  return line;
}

void readLineInto(TextFile& file, std::string& line) {
  if (atEnd(file)) throw Failure("cannot read " + file.dosPath_ + ": input past end of file");
  line.clear();
  while (file.fill()) {
    const char* data = file.buffer_.data();
    std::size_t size = file.filled_;
    std::size_t start = file.position_;
    std::size_t i = lineStop(data, start, size);
    line.append(data + start, i - start);
    file.position_ = i;
    if (i == size) continue;
    char stop = data[i];
    if (stop == '\0') {
      ++file.position_;
      continue;
    }
    if (stop == ctrlZ) {
      if (file.endsFile(i)) {
        // Left in place: nothing after it is ever read.
        file.ended_ = true;
        return;
      }
      ++file.position_;
      if (line.empty()) continue;
      return;
    }
    ++file.position_;
    if (stop == '\r' && file.fill() && file.buffer_[file.position_] == '\n') ++file.position_;
    return;
  }
  file.ended_ = true;
}

void writeLine(TextFile& file, std::string_view text) {
  if (!file.isOpen()) throw Failure(notOpen("cannot write"));
  if (!file.writing_) throw Failure("cannot write " + file.dosPath_ + ": it is open for reading");
  file.buffer_.append(text);
  file.buffer_.append("\r\n");
  if (file.buffer_.size() >= chunkSize) flushFile(file);
}

void flushFile(TextFile& file) {
  if (!file.isOpen()) throw Failure(notOpen("cannot write"));
  if (!file.writing_ || file.buffer_.empty()) return;
  std::string what = "cannot write " + file.dosPath_ + ": ";
  Disk& disk = file.paths_->disk();
  if (file.appendSize_ >= 0) {
    HostFile appended;
    appended.file = file.file_;
    appended.size = file.appendSize_;
    appended.readable = file.appendReadable_;
    std::int64_t start = appendOffset(disk, appended, what);
    if (HostError error = disk.seek(file.file_, start)) throw hostFailure(what, error);
    if (start < appended.size) file.truncateAt_ = start;
    file.appendSize_ = -1;
  }
  // Even a write that fails part-way may have changed the file.
  file.paths_->noteWritten(file.hostPath_);
  if (file.truncateAt_ >= 0) {
    if (HostError error = disk.truncate(file.file_, file.truncateAt_)) {
      file.buffer_.clear();
      throw hostFailure(what, error);
    }
    file.truncateAt_ = -1;
  }
  if (HostError error = disk.write(file.file_, file.buffer_.data(), file.buffer_.size())) {
    // What did not go out is lost; keeping it would only fail again.
    file.buffer_.clear();
    throw hostFailure(what, error);
  }
  file.buffer_.clear();
}

void closeFile(TextFile& file) {
  if (!file.isOpen()) return;
  if (!file.temporary_.empty()) {
    commitReplacement(file);
    return;
  }
  std::exception_ptr failure;
  try {
    flushFile(file);
  } catch (const Failure&) {
    failure = std::current_exception();
  }
  HostError error = file.file_.isOpen() ? file.paths_->disk().close(file.file_) : HostError{};
  file.file_ = File{};
  if (file.paths_ != nullptr) file.paths_->noteClosed(file.hostPath_);
  file.paths_ = nullptr;
  file.buffer_.clear();
  file.position_ = 0;
  file.filled_ = 0;
  if (failure) std::rethrow_exception(failure);
  if (error) throw hostFailure("cannot close " + file.dosPath_ + ": ", error);
}

namespace {

// What the directory cache found, checked as opening for reading would.
bool wouldOpen(DosPaths& paths, const FoundEntry& found) {
  DosPaths::EntryKind kind = found.kind;
  if (kind == DosPaths::EntryKind::unknown) {
    StatusAnswer status = paths.disk().status(*found.hostPath);
    if (status.error) return false;
    kind = status.status.type == EntryType::regular ? DosPaths::EntryKind::file : DosPaths::EntryKind::other;
  }
  if (kind != DosPaths::EntryKind::file) return false;
  // Root reads any file; anyone else as the permission bits allow.
  return paths.privileged() || !paths.disk().mayAccess(*found.hostPath, readAccess);
}

}  // namespace

bool opensForReading(DosPaths& paths, std::string_view dosPath) {
  // Root reads any file: then the host path is only needed to ask the host.
  if (paths.privileged()) {
    std::optional<FoundEntry> found = paths.findKind(dosPath);
    return found && wouldOpen(paths, *found);
  }
  FoundEntry found;
  found.hostPath = paths.findEntry(dosPath, found.kind);
  return found.hostPath && wouldOpen(paths, found);
}

bool opensForReading(DosPaths& paths, std::string_view directory, std::string_view name) {
  if (paths.privileged()) {
    std::optional<FoundEntry> found = paths.findKindIn(directory, name);
    return found && wouldOpen(paths, *found);
  }
  FoundEntry found;
  found.hostPath = paths.findEntryIn(directory, name, found.kind);
  return found.hostPath && wouldOpen(paths, found);
}

bool opensAsDirectory(DosPaths& paths, std::string_view dosPath) {
  HostPath host;
  try {
    host = paths.findExisting(dosPath);
  } catch (const Failure&) {
    return false;
  }
  return paths.disk().opensAsDirectory(host);
}

void deleteFile(DosPaths& paths, std::string_view dosPath) {
  std::string what = "cannot delete " + std::string(dosPath) + ": ";
  HostPath host;
  try {
    host = paths.findExisting(dosPath);
  } catch (const Failure& failure) {
    throw Failure(std::string("cannot delete ") + failure.what(), failure.kind, failure.reason);
  }
  StatusAnswer answer = paths.disk().status(host);
  if (answer.error) throw hostFailure(what, answer.error);
  const FileStatus& status = answer.status;
  if (status.type != EntryType::regular) throw notAFile(what, status);
  if (paths.isOpen(host)) throw Failure(what + "the file is open");
  if (isReadOnly(status)) throw readOnlyFile(what);
  // The name itself goes, a link as a link; but a link that leads out of
  // the board is someone's arrangement with a file that is not the board's.
  BoardPlace place = placeForChange(paths, host, false, what);
  if (!place.statError && place.status.type == EntryType::link) placeForChange(paths, host, true, what);
  if (HostError error = paths.disk().removeIn(place.directory.file(), place.name)) throw hostFailure(what, error);
  paths.noteRemoved(host);
}

TextFile openReplacement(DosPaths& paths, std::string_view dosPath) {
  std::string what = "cannot open " + std::string(dosPath) + ": ";
  HostPath host;
  try {
    host = paths.findForCreating(dosPath);
  } catch (const Failure& failure) {
    throw Failure(std::string("cannot open ") + failure.what(), failure.kind, failure.reason);
  }
  // A link stays a link: its target, as found in the board, is the file
  // that gets replaced.
  BoardPlace place = placeForChange(paths, host, true, what);
  const FileStatus& status = place.status;
  if (!place.statError) {
    if (status.type != EntryType::regular) throw notAFile(what, status);
    if (isReadOnly(status)) throw readOnlyFile(what);
  } else if (!place.statError.is(HostErrorKind::missing)) {
    throw hostFailure(what, place.statError);
  }
  HostPath target = joinedPath(place.directory.path(), place.name);
  // The leading point makes the name invisible to DOS programs; the same
  // directory makes the rename a plain swap on one file system. The name is
  // the same every time, so a rewrite that was killed leaves nothing that
  // the next rewrite of the list does not clear away.
  std::string temporaryName = std::string(replacementLead) + place.name + std::string(replacementTail);
  HostPath temporary = joinedPath(parentPath(target), temporaryName);
  Disk& disk = paths.disk();
  File directory = place.directory.file();
  // One left by a killed rewrite is in the directory cache, which the
  // lookup of the list has just read: only then is there one to clear.
  if (!paths.isKnownMissing(temporary)) {
    HostError removed = disk.removeIn(directory, temporaryName);
    if (removed && !removed.is(HostErrorKind::missing)) throw hostFailure(what, removed);
  }
  const WriteOpening fresh{WriteOpening::Way::writeOnly, true, 0600};
  Opened opened = disk.openIn(directory, temporaryName, fresh);
  if (opened.error.is(HostErrorKind::exists) && !disk.removeIn(directory, temporaryName)) {
    // Made behind the program's back since the directory was read.
    opened = disk.openIn(directory, temporaryName, fresh);
  }
  if (opened.error) throw hostFailure(what, opened.error);

  TextFile file;
  file.file_ = opened.file;
  file.writing_ = true;
  file.paths_ = &paths;
  file.hostPath_ = host;
  file.dosPath_ = std::string(dosPath);
  file.temporary_ = temporary;
  file.target_ = target;
  file.directory_ = std::move(place.directory);
  paths.noteOpened(host);
  return file;
}

namespace {

// The last look at a replaced file before the rename: the board may have
// written it while the new text was flushed.
bool changedSince(TextFile& file, DosPaths& paths, const std::optional<FileStamp>& unchangedFrom) {
  return unchangedFrom && fileStamp(paths.disk(), file.hostPath()) != unchangedFrom;
}

}  // namespace

Replacement commitReplacement(TextFile& file, const std::optional<FileStamp>& unchangedFrom) {
  if (!file.isOpen()) throw Failure(notOpen("cannot write"));
  if (file.temporary_.empty()) {
    closeFile(file);
    return Replacement::made;
  }
  std::string what = "cannot write " + file.dosPath_ + ": ";
  Disk& disk = file.paths_->disk();
  try {
    flushFile(file);
    File directory = file.directory_.file();
    std::string targetName = std::string(lastName(file.target_));
    std::uint32_t mode;
    StatusAnswer old = disk.linkStatusIn(directory, targetName);
    if (!old.error && old.status.type != EntryType::link) {
      // The board's own programs must still be able to write the file after
      // a run as root. Without root only the group may be kept, if at all.
      giveOwner(disk, file.file_, old.status.user, old.status.group);
      mode = old.status.permissions;
    } else {
      mode = disk.newFilePermissions();
      giveDirectoryOwner(disk, file.file_, directory);
    }
    if (HostError error = disk.setPermissions(file.file_, mode)) throw hostFailure(what, error);
    if (HostError error = disk.sync(file.file_)) throw hostFailure(what, error);
    File written = std::exchange(file.file_, File{});
    if (HostError error = disk.close(written)) throw hostFailure(what, error);
    // A moment stays between this look and the rename: it is as short as
    // the program can make it.
    if (changedSince(file, *file.paths_, unchangedFrom)) {
      discardReplacement(file);
      return Replacement::fileChanged;
    }
    // Within the directory found: a link swapped in for it since leads nowhere.
    if (HostError error = disk.renameIn(directory, std::string(lastName(file.temporary_)), targetName)) {
      throw hostFailure(what, error);
    }
  } catch (...) {
    discardReplacement(file);
    throw;
  }
  // Make the rename itself last; the data is already safe either way.
  disk.syncDirectory(file.directory_.file());
  file.directory_ = BoardDirectory();
  DosPaths* paths = std::exchange(file.paths_, nullptr);
  paths->noteClosed(file.hostPath_);
  paths->noteCreated(file.hostPath_);
  paths->noteRemoved(file.temporary_);
  file.temporary_.clear();
  file.buffer_.clear();
  return Replacement::made;
}

bool isReplacementName(std::string_view hostName) {
  return hostName.size() > replacementLead.size() + replacementTail.size() && hostName.starts_with(replacementLead) &&
         hostName.ends_with(replacementTail);
}

void discardReplacement(TextFile& file) noexcept {
  if (file.file_.isOpen()) file.paths_->disk().close(std::exchange(file.file_, File{}));
  try {
    if (!file.temporary_.empty() && file.directory_.isOpen() && file.paths_ != nullptr) {
      file.paths_->disk().removeIn(file.directory_.file(), std::string(lastName(file.temporary_)));
      if (file.paths_ != nullptr) file.paths_->noteRemoved(file.temporary_);
    }
    if (file.paths_ != nullptr) file.paths_->noteClosed(file.hostPath_);
  } catch (...) {
    // Only the cache's bookkeeping can throw (allocation); the file is gone.
  }
  file.paths_ = nullptr;
  file.temporary_.clear();
  file.directory_ = BoardDirectory();
  file.buffer_.clear();
}

std::optional<FileOwner> ownerOf(const TextFile& file) {
  if (file.paths_ == nullptr) return std::nullopt;
  return ownerOf(file.paths_->disk(), file.file_);
}

void keepOwner(TextFile& file, const FileOwner& owner) {
  if (file.file_.isOpen()) keepOwner(file.paths_->disk(), file.file_, owner);
}

RecordFile openRecords(DosPaths& paths, std::string_view dosPath) {
  HostFile host = openHost(paths, dosPath, forReading, "cannot open");
  RecordFile file;
  file.file_ = host.file;
  file.paths_ = &paths;
  file.hostPath_ = host.hostPath;
  file.dosPath_ = std::string(dosPath);
  paths.noteOpened(host.hostPath);
  return file;
}

std::string readRecord(RecordFile& file, std::uint64_t offset, std::size_t size) {
  if (!file.isOpen()) throw Failure(notOpen("cannot read"));
  std::string bytes(size, '\0');
  std::size_t got = 0;
  constexpr auto lastOffset = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // Bytes beyond what an offset can address do not exist.
  std::size_t reachable = offset > lastOffset ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(size, lastOffset - offset));
  if (reachable > 0) {
    ReadAnswer read = readFullyAt(file.paths_->disk(), file.file_, static_cast<std::int64_t>(offset), bytes.data(), reachable);
    if (read.error) throw hostFailure("cannot read " + file.dosPath_ + ": ", read.error);
    got = read.size;
  }
  file.ended_ = got < size;
  return bytes;
}

bool atEnd(const RecordFile& file) { return file.ended_; }

void closeFile(RecordFile& file) { file.release(); }

RecordFile::RecordFile(RecordFile&& other) noexcept
    : file_(std::exchange(other.file_, File{})),
      ended_(other.ended_),
      paths_(std::exchange(other.paths_, nullptr)),
      hostPath_(std::move(other.hostPath_)),
      dosPath_(std::move(other.dosPath_)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    release();
    file_ = std::exchange(other.file_, File{});
    ended_ = other.ended_;
    paths_ = std::exchange(other.paths_, nullptr);
    hostPath_ = std::move(other.hostPath_);
    dosPath_ = std::move(other.dosPath_);
  }
  return *this;
}

RecordFile::~RecordFile() { release(); }

void RecordFile::release() noexcept {
  if (!file_.isOpen()) return;
  if (paths_ != nullptr) paths_->disk().close(file_);
  file_ = File{};
  if (paths_ != nullptr) paths_->noteClosed(hostPath_);
  paths_ = nullptr;
}

}  // namespace ordeline
