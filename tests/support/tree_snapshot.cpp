/*
 * Captures a directory tree as a sorted map of plain values, so that two captures can be compared
 * with == before and after a run. snapshotOf walks the tree and hands each path to entryOf, which
 * has one body for Windows and one for POSIX. A path whose status cannot be read keeps a default
 * entry instead of stopping the walk. PrintTo turns an entry into text for a failed comparison.
 */
#include "support/host_files.h"
#include "support/tree_snapshot.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>

#include "support/temp_dir.h"

namespace ordeline::testing {

namespace {

#ifdef _WIN32
// No lstat, owners or mode bits: the kind and permissions std::filesystem
// sees (the read-only attribute among them) and the write time.
SnapshotEntry entryOf(const std::filesystem::path& path) {
  SnapshotEntry entry;
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (error) return entry;
  // The kind sits above bit 15 and the permissions below it, so neither can hide a change in the
  // other.
  entry.mode = static_cast<unsigned>(status.type()) << 16 | static_cast<unsigned>(status.permissions());
  auto modified = std::filesystem::last_write_time(path, error);
  if (!error) {
    entry.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
  }
  if (status.type() == std::filesystem::file_type::regular) entry.content = readBytes(path);
  return entry;
}
#else
SnapshotEntry entryOf(const std::filesystem::path& path) {
  struct stat status;
  SnapshotEntry entry;
  if (::lstat(path.c_str(), &status) != 0) return entry;
  entry.mode = status.st_mode;
  entry.user = status.st_uid;
  entry.group = status.st_gid;
  // Widened to 64 bits before the multiplication: 2 s and 5 ns give 2000000005.
  entry.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  if (S_ISREG(status.st_mode)) entry.content = readBytes(path);
  // A link's target text is its content, so pointing it elsewhere shows as a change.
  if (S_ISLNK(status.st_mode)) entry.content = std::filesystem::read_symlink(path).string();
  return entry;
}
#endif

}  // namespace

TreeSnapshot snapshotOf(const std::filesystem::path& dir) {
  TreeSnapshot snapshot;
  // The iterator below yields what is inside the folder, not the folder, so that gets its own
  // entry.
  snapshot[""] = entryOf(dir);
  for (const auto& item : std::filesystem::recursive_directory_iterator(dir)) {
    snapshot[genericPathOf(std::filesystem::relative(item.path(), dir))] = entryOf(item.path());
  }
  return snapshot;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in SnapshotEntry's
// namespace.
void PrintTo(const SnapshotEntry& entry, std::ostream* out) {
  *out << "mode " << std::oct << entry.mode << std::dec << ", owner " << entry.user << ":" << entry.group
       << ", modified " << entry.modified << ", " << entry.content.size() << " bytes: " << entry.content.substr(0, 60);
}

}  // namespace ordeline::testing
