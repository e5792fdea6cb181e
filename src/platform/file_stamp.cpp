#include "platform/file_stamp.h"

#include <sys/stat.h>

namespace ordeline {

std::optional<FileStamp> fileStamp(const std::filesystem::path& hostPath) {
  struct stat status;
  if (::stat(hostPath.c_str(), &status) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(status.st_dev);
  stamp.inode = static_cast<std::uint64_t>(status.st_ino);
  stamp.size = static_cast<std::int64_t>(status.st_size);
  stamp.modifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
  stamp.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
  return stamp;
}

std::uint64_t linkCount(const std::filesystem::path& hostPath) {
  struct stat status;
  if (::stat(hostPath.c_str(), &status) != 0) return 0;
  return static_cast<std::uint64_t>(status.st_nlink);
}

}  // namespace ordeline
