#include "support/tree_snapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace ordeline::testing {

namespace {

SnapshotEntry entryOf(const std::filesystem::path& path) {
  struct stat status;
  SnapshotEntry entry;
  if (::lstat(path.c_str(), &status) != 0) return entry;
  entry.mode = status.st_mode;
  entry.user = status.st_uid;
  entry.group = status.st_gid;
  entry.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  if (S_ISREG(status.st_mode)) entry.content = readBytes(path);
  if (S_ISLNK(status.st_mode)) entry.content = std::filesystem::read_symlink(path).string();
  return entry;
}

}  // namespace

TreeSnapshot snapshotOf(const std::filesystem::path& dir) {
  TreeSnapshot snapshot;
  snapshot[""] = entryOf(dir);
  for (const auto& item : std::filesystem::recursive_directory_iterator(dir)) {
    snapshot[std::filesystem::relative(item.path(), dir).string()] = entryOf(item.path());
  }
  return snapshot;
}

void PrintTo(const SnapshotEntry& entry, std::ostream* out) {
  *out << "mode " << std::oct << entry.mode << std::dec << ", owner " << entry.user << ":" << entry.group
       << ", modified " << entry.modified << ", " << entry.content.size() << " bytes: " << entry.content.substr(0, 60);
}

}  // namespace ordeline::testing
