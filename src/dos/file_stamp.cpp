/*
 * Takes a file's identity, size and modification time from a single status call, for comparing
 * later.
 */
#include "dos/file_stamp.h"

namespace ordeline {

std::optional<FileStamp> fileStamp(Disk& disk, const HostPath& hostPath, std::uint64_t* linkCount) {
  // Cleared before the look, so a failed status leaves 0.
  if (linkCount != nullptr) *linkCount = 0;
  StatusAnswer answer = disk.status(hostPath);
  if (answer.error) return std::nullopt;
  const FileStatus& status = answer.status;
  if (linkCount != nullptr) *linkCount = status.links;
  return FileStamp{status.device, status.inode, status.size, status.modifiedSeconds, status.modifiedNanoseconds};
}

}  // namespace ordeline
