#include "host/disk.h"

namespace ordeline {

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

}  // namespace ordeline
