/*
 * Condenses one stat call into a value that callers compare for equality to notice that a file was
 * replaced or rewritten.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

namespace ordeline {

std::optional<FileStamp> fileStamp(const std::filesystem::path& hostPath, std::uint64_t* linkCount) {
  // Zeroed before stat, so a failed call never leaves the caller's old count standing.
  if (linkCount != nullptr) *linkCount = 0;
  struct stat status;
  if (::stat(hostPath.c_str(), &status) != 0) return std::nullopt;
  if (linkCount != nullptr) *linkCount = static_cast<std::uint64_t>(status.st_nlink);
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(status.st_dev);
  stamp.inode = static_cast<std::uint64_t>(status.st_ino);
  stamp.size = static_cast<std::int64_t>(status.st_size);
  stamp.modifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
  // Tells apart writes within the same second.
  stamp.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
  return stamp;
}

}  // namespace ordeline
