#include "platform/file_stamp.h"

namespace ordeline {

std::optional<FileStamp> fileStamp(Disk& disk, const std::filesystem::path& hostPath) {
  StatusAnswer answer = disk.status(hostPath.native());
  if (answer.error) return std::nullopt;
  const FileStatus& status = answer.status;
  return FileStamp{status.device, status.inode, status.size, status.modifiedSeconds, status.modifiedNanoseconds};
}

std::uint64_t linkCount(Disk& disk, const std::filesystem::path& hostPath) {
  StatusAnswer answer = disk.status(hostPath.native());
  return answer.error ? 0 : answer.status.links;
}

}  // namespace ordeline
