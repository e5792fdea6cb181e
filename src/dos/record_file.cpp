/*
 * Reads blocks of bytes at given offsets from a host file and remembers in `ended` whether the
 * last read came up short. openRecords enters the file among the open ones of its DosPaths;
 * release, reached from closeFile, move assignment and the destructor, closes it and takes it out
 * again.
 */
#include "dos/record_file.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "dos/file_rules.h"
#include "host/disk.h"
#include "host/host_error.h"
#include "text/failure.h"

namespace ordeline {

namespace {

// Clearing the handle makes a second call return at once, so closeFile followed by the destructor
// closes only once.
void release(RecordFile& file) noexcept {
  if (!file.handle.isOpen()) return;
  if (file.paths != nullptr) file.paths->disk().close(file.handle);
  file.handle = File{};
  if (file.paths != nullptr) file.paths->noteClosed(file.host);
  file.paths = nullptr;
}

}  // namespace

RecordFile openRecords(DosPaths& paths, std::string_view dosPath) {
  HostFile host = openHost(paths, dosPath, OpenWay::reading, "cannot open");
  RecordFile file;
  file.handle = host.file;
  file.paths = &paths;
  file.host = host.hostPath;
  file.dosPath = std::string(dosPath);
  paths.noteOpened(host.hostPath);
  return file;
}

std::string readRecord(RecordFile& file, std::uint64_t offset, std::size_t size) {
  if (!file.isOpen()) throw Failure(notOpen("cannot read"));
  std::string bytes(size, '\0');
  std::size_t got = 0;
  // An offset above this is caught before the subtraction, which would wrap. At lastOffset - 10
  // with size 64, 10 bytes are asked for and the other 54 stay zero.
  constexpr auto lastOffset = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // Bytes beyond what an offset can address do not exist.
  std::size_t reachable = offset > lastOffset ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(size, lastOffset - offset));
  if (reachable > 0) {
    ReadAnswer read = readFullyAt(file.paths->disk(), file.handle, static_cast<std::int64_t>(offset), bytes.data(), reachable);
    if (read.error) throw hostFailure("cannot read " + file.dosPath + ": ", read.error);
    got = read.size;
  }
  file.ended = got < size;
  return bytes;
}

bool atEnd(const RecordFile& file) { return file.ended; }

void closeFile(RecordFile& file) { release(file); }

RecordFile::RecordFile(RecordFile&& other) noexcept { *this = std::move(other); }

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    // The file held until now must be closed before its handle is overwritten.
    release(*this);
    handle = std::exchange(other.handle, File{});
    ended = other.ended;
    paths = std::exchange(other.paths, nullptr);
    host = std::move(other.host);
    dosPath = std::move(other.dosPath);
  }
  return *this;
}

RecordFile::~RecordFile() { release(*this); }

}  // namespace ordeline
