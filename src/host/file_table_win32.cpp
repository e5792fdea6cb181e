/*
 * Gives open Win32 handles small File numbers and finds the handle or path behind a number again.
 * fileFor fills a slot, entryOf copies it out for the lookups, and releaseFile empties it and
 * hands the handle back unclosed. The one table is touched only under its lock, but the lock is
 * not held while a caller uses a handle, so no File may be released while another thread still
 * works with it.
 */
#include "host/file_table_win32.h"

#include <mutex>
#include <utility>
#include <vector>

#include "host/file_status_win32.h"
#include "host/host_path_win32.h"

namespace ordeline {

namespace {

// The File numbers of the whole process, as a POSIX host's descriptors
// are: a File opened through one hostDisk() is good for another, and the
// gathering's helper threads open and close files beside the run's.
struct HandleTable {
  std::mutex lock;
  // A File's number is its index here, so slots are never erased or moved; INVALID_HANDLE_VALUE
  // marks an empty one.
  std::vector<OpenHandle> slots;
  std::vector<int> unused;
};

HandleTable& handleTable() {
  static HandleTable table;
  return table;
}

}  // namespace

File fileFor(OpenHandle opened) {
  HandleTable& table = handleTable();
  std::lock_guard<std::mutex> guard(table.lock);
  if (!table.unused.empty()) {
    // The number released last is reused first: after 3 and then 5 are released, the next file
    // gets 5.
    int number = table.unused.back();
    table.unused.pop_back();
    table.slots[static_cast<std::size_t>(number)] = std::move(opened);
    return File{number};
  }
  table.slots.push_back(std::move(opened));
  return File{static_cast<int>(table.slots.size() - 1)};
}

std::optional<OpenHandle> entryOf(File file) {
  HandleTable& table = handleTable();
  std::lock_guard<std::mutex> guard(table.lock);
  if (file.handle < 0 || static_cast<std::size_t>(file.handle) >= table.slots.size()) return std::nullopt;
  const OpenHandle& entry = table.slots[static_cast<std::size_t>(file.handle)];
  if (entry.handle == INVALID_HANDLE_VALUE) return std::nullopt;
  // Returned as a copy, since another thread's push_back may move the slots once the lock is gone.
  return entry;
}

HANDLE handleOf(File file) {
  std::optional<OpenHandle> entry = entryOf(file);
  return entry ? entry->handle : INVALID_HANDLE_VALUE;
}

std::optional<HostPath> pathIn(File directory, const std::string& name) {
  std::optional<OpenHandle> entry = entryOf(directory);
  if (!entry) return std::nullopt;
  // Built on the path stored with the directory, without asking Windows.
  return joinedPath(entry->path, name);
}

std::optional<HostPath> changedPathIn(File directory, const std::string& name) {
  std::optional<OpenHandle> entry = entryOf(directory);
  if (!entry) return std::nullopt;
  // Asks where the directory lies now, so one renamed since it was opened is still found; the
  // stored path serves if Windows gives no answer.
  return joinedPath(finalPathOf(entry->handle).value_or(entry->path), name);
}

HANDLE releaseFile(File file) {
  HandleTable& table = handleTable();
  std::lock_guard<std::mutex> guard(table.lock);
  if (file.handle < 0 || static_cast<std::size_t>(file.handle) >= table.slots.size()) return INVALID_HANDLE_VALUE;
  OpenHandle& entry = table.slots[static_cast<std::size_t>(file.handle)];
  // Taking the handle out under the lock means a second release gets INVALID_HANDLE_VALUE and does
  // not list the number as unused twice.
  HANDLE handle = std::exchange(entry.handle, INVALID_HANDLE_VALUE);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  entry.path.clear();
  table.unused.push_back(file.handle);
  return handle;
}

bool isNameIn(HANDLE handle, File directory, const std::string& name) {
  std::optional<HostPath> place = finalPathOf(handle);
  std::optional<OpenHandle> dir = entryOf(directory);
  if (!place || !dir) return false;
  std::optional<HostPath> dirPlace = finalPathOf(dir->handle);
  // Both places come from finalPathOf, so the directories compare exactly; only the last name is
  // compared without regard to case.
  return dirPlace && parentPath(*place) == *dirPlace && sameName(lastName(*place), name);
}

}  // namespace ordeline
