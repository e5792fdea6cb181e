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

#include "dos/file_rules.h"
#include "dos/replacement.h"
#include "host/disk.h"
#include "host/host_error.h"
#include "text/failure.h"

namespace ordeline {

namespace {

constexpr std::size_t chunkSize = 64 * 1024;
constexpr std::size_t firstChunkSize = 4 * 1024;
constexpr char ctrlZ = 0x1A;
// Where an appended file's end-of-file mark is looked for.
constexpr std::int64_t markWindow = 128;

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

bool fill(TextFile& file) {
  if (file.position < file.filled) return true;
  // Small first, as most listings are; a file that fills it is read in
  // large chunks. The buffer keeps its size, so it is cleared only once.
  if (file.buffer.empty()) {
    file.buffer.resize(firstChunkSize);
  } else if (file.filled == file.buffer.size() && file.buffer.size() < chunkSize) {
    file.buffer.resize(chunkSize);
  }
  file.bufferOffset += static_cast<std::int64_t>(file.filled);
  file.position = 0;
  file.filled = 0;
  ReadAnswer got = file.paths->disk().read(file.handle, file.buffer.data(), file.buffer.size());
  if (got.error) throw hostFailure("cannot read " + file.dosPath + ": ", got.error);
  file.filled = got.size;
  return got.size > 0;
}

void requireReading(const TextFile& file) {
  if (!file.isOpen()) throw Failure(notOpen("cannot read"));
  if (file.writing) throw Failure("cannot read " + file.dosPath + ": it is open for writing");
}

// Whether the Ctrl-Z at buffer[at] has only trailing bytes after it. The
// tail is looked at once, at the first Ctrl-Z, backwards from the end: mostly
// a line end or two, so the text is not read twice.
bool endsFile(TextFile& file, std::size_t at) {
  if (file.lastText < -1) {
    Disk& disk = file.paths->disk();
    StatusAnswer status = disk.statusOfOpen(file.handle);
    if (status.error) throw hostFailure("cannot read " + file.dosPath + ": ", status.error);
    char tail[firstChunkSize];
    std::int64_t end = status.status.size;
    file.lastText = -1;
    while (end > 0 && file.lastText < 0) {
      std::int64_t start = end - std::min<std::int64_t>(end, sizeof tail);
      ReadAnswer got = disk.readAt(file.handle, start, tail, static_cast<std::size_t>(end - start));
      if (got.error) throw hostFailure("cannot read " + file.dosPath + ": ", got.error);
      // Short only where the file was cut meanwhile: what is left counts.
      std::int64_t last = lastTextIn(tail, got.size);
      if (last >= 0) file.lastText = start + last;
      end = start;
    }
  }
  return file.bufferOffset + static_cast<std::int64_t>(at) > file.lastText;
}

// Closes the host file and forgets it, giving what the close said.
HostError closeHandle(TextFile& file) {
  HostError error = file.handle.isOpen() ? file.paths->disk().close(file.handle) : HostError{};
  file.handle = File{};
  if (file.paths != nullptr) file.paths->noteClosed(file.host);
  file.paths = nullptr;
  file.buffer.clear();
  file.position = 0;
  file.filled = 0;
  return error;
}

void release(TextFile& file) noexcept {
  if (!file.temporary.empty()) {
    // A rewrite that was never committed leaves the old file as it was.
    discardReplacement(file);
    return;
  }
  if (!file.handle.isOpen()) return;
  if (file.writing) {
    try {
      flushFile(file);
    } catch (...) {
      // Nobody is left to tell; closeFile is the reporting way.
    }
  }
  closeHandle(file);
}

TextFile openTextFile(DosPaths& paths, std::string_view dosPath, OpenWay way) {
  HostFile host = openHost(paths, dosPath, way, "cannot open");
  if (way != OpenWay::reading) paths.noteCreated(host.hostPath);
  TextFile file;
  file.handle = host.file;
  file.writing = way != OpenWay::reading;
  file.paths = &paths;
  file.host = host.hostPath;
  file.dosPath = std::string(dosPath);
  if (way == OpenWay::appending) {
    // Where writing starts is looked for at the first write: a file opened
    // for appending and closed again, as a list's opening probe does, is
    // never read.
    file.appendSize = host.size;
    file.appendReadable = host.readable;
  }
  paths.noteOpened(host.hostPath);
  return file;
}

}  // namespace

TextFile openForReading(DosPaths& paths, std::string_view dosPath) {
  return openTextFile(paths, dosPath, OpenWay::reading);
}

TextFile openForWriting(DosPaths& paths, std::string_view dosPath) {
  return openTextFile(paths, dosPath, OpenWay::writing);
}

TextFile openForAppending(DosPaths& paths, std::string_view dosPath) {
  return openTextFile(paths, dosPath, OpenWay::appending);
}

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    release(*this);
    // The other is left as a closed file is, for its own release.
    handle = std::exchange(other.handle, File{});
    writing = other.writing;
    ended = other.ended;
    paths = std::exchange(other.paths, nullptr);
    host = std::move(other.host);
    dosPath = std::move(other.dosPath);
    buffer = std::move(other.buffer);
    other.buffer.clear();
    position = std::exchange(other.position, 0);
    filled = std::exchange(other.filled, 0);
    bufferOffset = std::exchange(other.bufferOffset, 0);
    lastText = std::exchange(other.lastText, -2);
    truncateAt = std::exchange(other.truncateAt, -1);
    appendSize = std::exchange(other.appendSize, -1);
    appendReadable = other.appendReadable;
    temporary = std::move(other.temporary);
    other.temporary.clear();
    target = std::move(other.target);
    directory = std::move(other.directory);
  }
  return *this;
}

TextFile::~TextFile() { release(*this); }

bool atEnd(TextFile& file) {
  requireReading(file);
  if (file.ended) return true;
  if (!fill(file) || (file.buffer[file.position] == ctrlZ && endsFile(file, file.position))) file.ended = true;
  return file.ended;
}

std::string readLine(TextFile& file) {
  std::string line;
  readLineInto(file, line);
  return line;
}

void readLineInto(TextFile& file, std::string& line) {
  if (atEnd(file)) throw Failure("cannot read " + file.dosPath + ": input past end of file");
  line.clear();
  while (fill(file)) {
    const char* data = file.buffer.data();
    std::size_t size = file.filled;
    std::size_t start = file.position;
    std::size_t i = lineStop(data, start, size);
    line.append(data + start, i - start);
    file.position = i;
    if (i == size) continue;
    char stop = data[i];
    if (stop == '\0') {
      ++file.position;
      continue;
    }
    if (stop == ctrlZ) {
      if (endsFile(file, i)) {
        // Left in place: nothing after it is ever read.
        file.ended = true;
        return;
      }
      ++file.position;
      if (line.empty()) continue;
      return;
    }
    ++file.position;
    if (stop == '\r' && fill(file) && file.buffer[file.position] == '\n') ++file.position;
    return;
  }
  file.ended = true;
}

void writeLine(TextFile& file, std::string_view text) {
  if (!file.isOpen()) throw Failure(notOpen("cannot write"));
  if (!file.writing) throw Failure("cannot write " + file.dosPath + ": it is open for reading");
  file.buffer.append(text);
  file.buffer.append("\r\n");
  if (file.buffer.size() >= chunkSize) flushFile(file);
}

void flushFile(TextFile& file) {
  if (!file.isOpen()) throw Failure(notOpen("cannot write"));
  if (!file.writing || file.buffer.empty()) return;
  std::string what = "cannot write " + file.dosPath + ": ";
  Disk& disk = file.paths->disk();
  if (file.appendSize >= 0) {
    HostFile appended;
    appended.file = file.handle;
    appended.size = file.appendSize;
    appended.readable = file.appendReadable;
    std::int64_t start = appendOffset(disk, appended, what);
    if (HostError error = disk.seek(file.handle, start)) throw hostFailure(what, error);
    if (start < appended.size) file.truncateAt = start;
    file.appendSize = -1;
  }
  // Even a write that fails part-way may have changed the file.
  file.paths->noteWritten(file.host);
  if (file.truncateAt >= 0) {
    if (HostError error = disk.truncate(file.handle, file.truncateAt)) {
      file.buffer.clear();
      throw hostFailure(what, error);
    }
    file.truncateAt = -1;
  }
  if (HostError error = disk.write(file.handle, file.buffer.data(), file.buffer.size())) {
    // What did not go out is lost; keeping it would only fail again.
    file.buffer.clear();
    throw hostFailure(what, error);
  }
  file.buffer.clear();
}

void closeFile(TextFile& file) {
  if (!file.isOpen()) return;
  if (!file.temporary.empty()) {
    commitReplacement(file);
    return;
  }
  std::exception_ptr failure;
  try {
    flushFile(file);
  } catch (const Failure&) {
    failure = std::current_exception();
  }
  HostError error = closeHandle(file);
  if (failure) std::rethrow_exception(failure);
  if (error) throw hostFailure("cannot close " + file.dosPath + ": ", error);
}

std::optional<FileOwner> ownerOf(const TextFile& file) {
  if (file.paths == nullptr) return std::nullopt;
  return ownerOf(file.paths->disk(), file.handle);
}

void keepOwner(TextFile& file, const FileOwner& owner) {
  if (file.handle.isOpen()) keepOwner(file.paths->disk(), file.handle, owner);
}

}  // namespace ordeline
