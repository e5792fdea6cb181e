/*
 * Reading loops over a Disk's calls, which may deliver fewer bytes than asked for.
 */
#include "host/disk.h"

#include "text/failure.h"

namespace ordeline {

// A file that ends early gives a smaller size and no error, so callers must compare sizes; after a
// failure, size still counts the bytes already delivered.
ReadAnswer readFullyAt(Disk& disk, File file, std::int64_t offset, char* into, std::size_t size) {
  ReadAnswer total;
  while (total.size < size) {
    ReadAnswer got = disk.readAt(file, offset + static_cast<std::int64_t>(total.size), into + total.size,
                                 size - total.size);
    if (got.error) {
      total.error = got.error;
      return total;
    }
    if (got.size == 0) break;
    total.size += got.size;
  }
  return total;
}

std::string readHostFile(Disk& disk, const HostPath& file) {
  Opened opened = disk.openWaitingForReading(file);
  if (opened.error) throw Failure("cannot read " + file + ": " + hostMessage(opened.error));
  std::string bytes;
  char chunk[65536];
  for (;;) {
    ReadAnswer got = disk.read(opened.file, chunk, sizeof chunk);
    if (got.error) {
      // Closed before the throw, since File has no destructor to do it.
      disk.close(opened.file);
      throw Failure("cannot read " + file + ": " + hostMessage(got.error));
    }
    if (got.size == 0) break;
    bytes.append(chunk, got.size);
  }
  disk.close(opened.file);
  return bytes;
}

}  // namespace ordeline
