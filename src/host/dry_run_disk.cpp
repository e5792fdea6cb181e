/*
 * Layers a disk over the host's so that writes, removals, renames and links land in a map of
 * changed files in memory, while what the map does not hold is answered by the host. A path
 * becomes a key, its directory resolved and its last name kept, and the key finds the entry; the
 * first change to a host file copies its bytes in. Files opened in memory have handles from
 * `firstHandle` up, which tells them from the host's. Changes by name need a directory opened
 * through this disk, since its path is noted at opening. The replaced slots share one `DryRun` and
 * its lock.
 */
#include "host/dry_run_disk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "host/host_path.h"

namespace ordeline {

namespace {

// Files in memory get handles far above any descriptor of the host.
constexpr int firstHandle = 1 << 29;

// One opening of a file in memory. It holds the key and no pointer to the entry, so a change made
// through another handle is seen at the next call; only the position and the access belong to this
// handle.
struct OpenCopy {
  std::string key;        // in DryRunFiles::files
  bool readable = true;
  bool writable = false;
  // Where the next `read` or `write` starts. Both move it by the bytes they took; `readAt` and
  // truncation leave it alone.
  std::int64_t position = 0;
  // A kept file of the host not yet changed: its bytes, once read.
  std::optional<std::string> hostBytes;
};

// The slots hold this by shared_ptr, so it outlives the call that made it and goes with the last
// slot that uses it.
struct DryRun {
  // The listing's gathering thread asks the disk too: one call at a time.
  std::mutex mutex;
  Disk inner;
  // Shared with the caller, who can look at the changes through `writtenAt`.
  std::shared_ptr<DryRunFiles> files;
  std::map<int, OpenCopy> open;
  std::map<int, std::string> directories;  // opened through this disk, by resolved path
  // Only ever goes up, so a handle already closed never comes to mean another file.
  int nextHandle = firstHandle;
};

// A host directory with its links resolved, asked of the host once a run:
// the board's directories stay where they are while it runs.
std::string resolvedDirectory(DryRunFiles& files, const std::string& directory) {
  auto found = files.resolved.find(directory);
  if (found != files.resolved.end()) return found->second;
  // Without a resolver, or when the host finds no answer, the directory stands for itself, and
  // that answer is kept for the run as well.
  std::string resolved = files.canonical ? files.canonical(directory).value_or(directory) : directory;
  files.resolved.emplace(directory, resolved);
  return resolved;
}

// The key of a path: its directory resolved, its name as given.
std::string keyOf(DryRunFiles& files, const HostPath& path) {
  std::string_view name = lastName(path);
  // A bare name has no directory to resolve and is its own key. With "link" leading to
  // "/srv/board", "link/a.txt" becomes "/srv/board/a.txt"; if a.txt is itself a link, it is not
  // followed here.
  if (name.size() == path.size()) return path;
  return joinedPath(resolvedDirectory(files, parentPath(path)), name);
}

// The changed file at a path, a last link followed when the host has one.
ChangedFile* changedAt(DryRunFiles& files, const HostPath& path, std::string* key = nullptr) {
  // With nothing changed no path can match, so the host is spared the resolving. `key` is then
  // left unset, so callers may use it only with a non-null answer.
  if (files.files.empty()) return nullptr;
  std::string direct = keyOf(files, path);
  auto found = files.files.find(direct);
  if (found == files.files.end()) {
    // The key as named is tried first, because a file made by the run is unknown to the host's
    // resolver. Only then is a last link followed: with "/b/now" leading to "/b/log", a change
    // kept under "/b/log" is found on this second try.
    std::optional<std::string> target = files.canonical ? files.canonical(path) : std::nullopt;
    if (target && *target != direct) {
      direct = *target;
      found = files.files.find(direct);
    }
  }
  if (key != nullptr) *key = direct;
  return found == files.files.end() ? nullptr : &found->second;
}

// The host path of a directory the run holds open, every link resolved:
// each was opened through this disk, which noted where.
std::optional<std::string> directoryPath(DryRun& run, File directory) {
  // A handle that was never noted gives nullopt: changes by name then answer `unsupported`, and
  // status calls go to the host.
  auto known = run.directories.find(directory.handle);
  if (known == run.directories.end()) return std::nullopt;
  return known->second;
}

// Notes where a directory just opened lies, when it was opened.
Opened noted(DryRun& run, Opened opened, std::optional<std::string> path) {
  // Assigned, not emplaced, so that a path noted earlier under the same handle gives way to the
  // new one. A failed opening or an unknown path notes nothing.
  if (!opened.error && path) run.directories[opened.file.handle] = std::move(*path);
  return opened;
}

// Asking for no access bits leaves only the question whether the path is there. An error of
// whatever kind counts as not there.
bool onHost(DryRun& run, const std::string& key) { return !run.inner.mayAccess(key, 0); }

// What the run sees at a key: the changed file, or the host's.
bool exists(DryRun& run, const std::string& key) {
  // An entry marked removed has to win over the host, where the file still exists.
  auto found = run.files->files.find(key);
  return found != run.files->files.end() ? !found->second.removed : onHost(run, key);
}

// Joins two sources. For a host file of 100 bytes to which the run added 20, type and owner come
// from the host and the size, 120, from the entry.
StatusAnswer statusOf(DryRun& run, const std::string& key, const ChangedFile& file) {
  if (file.removed) return {{}, HostError{HostErrorKind::missing}};
  StatusAnswer answer;
  if (file.onHost) answer = run.inner.status(key);
  if (file.onHost && !answer.error) {
    // Permissions set during the run win over the host's.
    if (file.ownPermissions) answer.status.permissions = file.permissions;
  } else {
    // Reached for a file the host does not have, and also when the host's status fails; that
    // failure is dropped and the entry answers alone.
    answer = {};
    answer.status.type = EntryType::regular;
    answer.status.permissions = file.permissions;
    answer.status.user = file.user;
    answer.status.group = file.group;
  }
  answer.status.size = static_cast<std::int64_t>(file.bytes.size());
  return answer;
}

// Null means the handle is not a file in memory: the slots then pass it to the host or refuse. The
// pointer stays good while other files are opened, until this handle is closed.
OpenCopy* copyOf(DryRun& run, File file) {
  auto found = run.open.find(file.handle);
  return found == run.open.end() ? nullptr : &found->second;
}

// The bytes of an open copy as they stand for the run.
const std::string& bytesOf(DryRun& run, OpenCopy& copy) {
  // The entry comes first, even when `hostBytes` was filled earlier, or this handle would miss a
  // change made through another one.
  auto found = run.files->files.find(copy.key);
  if (found != run.files->files.end()) return found->second.bytes;
  if (!copy.hostBytes) {
    // Set before reading, so that an empty host file counts as read and is not opened again at
    // each call.
    copy.hostBytes.emplace();
    Opened opened = run.inner.openForReading(copy.key);
    if (!opened.error) {
      char chunk[64 * 1024];
      for (std::int64_t at = 0;;) {
        // A short read is not the end; only 0 bytes or an error stops the loop. A file of 150,000
        // bytes comes as 65,536, 65,536 and 18,928, then 0.
        ReadAnswer got = run.inner.readAt(opened.file, at, chunk, sizeof chunk);
        if (got.error || got.size == 0) break;
        copy.hostBytes->append(chunk, got.size);
        at += static_cast<std::int64_t>(got.size);
      }
      run.inner.close(opened.file);
    }
  }
  return *copy.hostBytes;
}

// The changed file an open copy writes to, made from the host's file at
// the first change.
ChangedFile& changedOf(DryRun& run, OpenCopy& copy) {
  // The entry found may be marked removed. The mark stays, so bytes written through a handle still
  // open do not bring the name back.
  auto found = run.files->files.find(copy.key);
  if (found != run.files->files.end()) return found->second;
  ChangedFile changed;
  // Keeps the status coming from the host while the bytes come from the entry.
  changed.onHost = true;
  // Must happen before the entry goes into the map: once it is there, `bytesOf` would answer with
  // the entry's own bytes, still empty.
  changed.bytes = bytesOf(run, copy);
  return run.files->files.emplace(copy.key, std::move(changed)).first->second;
}

// Checks nothing: callers have settled existence and permission. No host handle stands behind the
// new one, so closing it only drops the `OpenCopy`.
File openCopy(DryRun& run, const std::string& key, bool readable, bool writable) {
  int handle = run.nextHandle++;
  OpenCopy copy;
  copy.key = key;
  copy.readable = readable;
  copy.writable = writable;
  run.open.emplace(handle, std::move(copy));
  return File{handle};
}

// The answer to a change asked through a handle that is not in memory, such as a host file opened
// for reading: passing it on would alter the host.
const HostError refused{HostErrorKind::notPermitted};

// Existence is settled first, then the host's permission, and only then is the entry made or
// emptied, so a refused opening leaves the map as it was.
Opened openIn(DryRun& run, File directory, const std::string& name, const WriteOpening& how) {
  std::optional<std::string> path = directoryPath(run, directory);
  if (!path) return {{}, HostError{HostErrorKind::unsupported}};
  // The noted path is resolved already, so this is the same key `keyOf` gives for the full path,
  // and a later lookup by path finds the entry.
  std::string key = joinedPath(*path, name);
  auto found = run.files->files.find(key);
  bool there = found != run.files->files.end() ? !found->second.removed : onHost(run, key);
  if (how.createNew && there) return {{}, HostError{HostErrorKind::exists}};
  if (!how.createNew && !there) return {{}, HostError{HostErrorKind::missing}};
  bool readable = how.way == WriteOpening::Way::keeping;
  if (!there) {
    // A new file needs the right to write to its directory, asked of the host without creating
    // anything there.
    if (HostError error = run.inner.mayAccess(*path, writeAccess | searchAccess)) return {{}, error};
    ChangedFile created;
    // Only bits the host would give a new file survive: where that is 0644, asking for 0666 gives
    // 0644 and asking for 0600 gives 0600.
    created.permissions = how.permissions & run.inner.newFilePermissions();
    // Assigned, because the name may hold an entry marked removed, which the new file has to
    // replace.
    run.files->files[key] = std::move(created);
  } else if (found == run.files->files.end() || found->second.onHost) {
    // The host's own file: its permission decides, as opening it would.
    if (HostError error = run.inner.mayAccess(key, writeAccess | (readable ? readAccess : 0u))) return {{}, error};
  }
  if (there && how.way == WriteOpening::Way::emptying) {
    // A throwaway copy that only carries the key to `changedOf`. A host file emptied this way
    // keeps `onHost`, so its status is still the host's, with a size of 0.
    OpenCopy none;
    none.key = key;
    ChangedFile& emptied = changedOf(run, none);
    emptied.bytes.clear();
  }
  return {openCopy(run, key, readable, true), {}};
}

// An unchanged file gets a handle of the host and goes on reading the host's bytes through it,
// even if the run changes the file later.
Opened openForReading(DryRun& run, const HostPath& path) {
  std::string key;
  ChangedFile* changed = changedAt(*run.files, path, &key);
  if (changed == nullptr) return run.inner.openForReading(path);
  if (changed->removed) return {{}, HostError{HostErrorKind::missing}};
  return {openCopy(run, key, true, false), {}};
}

ReadAnswer readAt(DryRun& run, OpenCopy& copy, std::int64_t offset, char* into, std::size_t size) {
  if (!copy.readable) return {0, hostErrorOf(EBADF)};
  const std::string& bytes = bytesOf(run, copy);
  // Has to come before the cast below, which would turn -1 into a huge offset and so into a quiet
  // end of file.
  if (offset < 0) return {0, hostErrorOf(EINVAL)};
  if (static_cast<std::uint64_t>(offset) >= bytes.size()) return {0, {}};
  // Cut at the end of the bytes: with 10 bytes, offset 7 and room for 8, 3 are copied.
  std::size_t got = std::min(size, bytes.size() - static_cast<std::size_t>(offset));
  std::memcpy(into, bytes.data() + offset, got);
  return {got, {}};
}

HostError write(DryRun& run, OpenCopy& copy, const char* bytes, std::size_t size) {
  if (!copy.writable) return hostErrorOf(EBADF);
  std::string& written = changedOf(run, copy).bytes;
  auto at = static_cast<std::size_t>(copy.position);
  // A gap left by seeking past the end is filled with zeros. With 4 bytes, position 6 and 3 to
  // write, the file grows to 9 and bytes 4 and 5 are zero. The replacement below then never
  // changes the length.
  if (written.size() < at + size) written.resize(at + size, '\0');
  written.replace(at, size, bytes, size);
  copy.position += static_cast<std::int64_t>(size);
  return {};
}

HostError removeIn(DryRun& run, File directory, const std::string& name) {
  std::optional<std::string> path = directoryPath(run, directory);
  if (!path) return HostError{HostErrorKind::unsupported};
  std::string key = joinedPath(*path, name);
  if (!exists(run, key)) return HostError{HostErrorKind::missing};
  // As on POSIX, removing a name asks for rights on the directory, not on the file.
  if (HostError error = run.inner.mayAccess(*path, writeAccess | searchAccess)) return error;
  // The entry stays as a mark. Erasing it would let the host's file show through again.
  ChangedFile& gone = run.files->files[key];
  gone = ChangedFile{};
  gone.removed = true;
  return {};
}

HostError renameIn(DryRun& run, File directory, const std::string& from, const std::string& to) {
  std::optional<std::string> path = directoryPath(run, directory);
  if (!path) return HostError{HostErrorKind::unsupported};
  std::string fromKey = joinedPath(*path, from);
  std::string toKey = joinedPath(*path, to);
  if (!exists(run, fromKey)) return HostError{HostErrorKind::missing};
  if (HostError error = run.inner.mayAccess(*path, writeAccess | searchAccess)) return error;
  OpenCopy source;
  source.key = fromKey;
  ChangedFile moved = changedOf(run, source);
  // The name it takes may be the host's, whose status then stands.
  moved.onHost = onHost(run, toKey) && run.files->files.count(toKey) == 0;
  // Stored only after `onHost` is settled, as the count above asks whether the new name had an
  // entry before the rename. An entry already there is replaced.
  run.files->files[toKey] = std::move(moved);
  // The old name is marked as in `removeIn`, since the host may still have a file there.
  ChangedFile& gone = run.files->files[fromKey];
  gone = ChangedFile{};
  gone.removed = true;
  return {};
}

// The new name shares the bytes it is given now; later writes to either
// stay with the one written, as a dry run needs no more.
HostError linkIn(DryRun& run, File directory, const std::string& from, const std::string& to) {
  std::optional<std::string> path = directoryPath(run, directory);
  if (!path) return HostError{HostErrorKind::unsupported};
  std::string fromKey = joinedPath(*path, from);
  std::string toKey = joinedPath(*path, to);
  if (!exists(run, fromKey)) return HostError{HostErrorKind::missing};
  // Unlike a rename, a link never replaces a name that is taken.
  if (exists(run, toKey)) return HostError{HostErrorKind::exists};
  if (HostError error = run.inner.mayAccess(*path, writeAccess | searchAccess)) return error;
  OpenCopy source;
  source.key = fromKey;
  // Also makes an entry for the source when it had none; the new name gets a copy of it.
  ChangedFile linked = changedOf(run, source);
  if (linked.onHost) {
    // The host's file keeps its status under the new name too.
    StatusAnswer host = run.inner.status(fromKey);
    // Permissions the run gave the source go along to the new name; otherwise the host's do.
    if (!linked.ownPermissions) linked.permissions = host.status.permissions;
    linked.user = host.status.user;
    linked.group = host.status.group;
    // The host has no file under the new name to ask for a status, so the entry must answer with
    // the values just copied.
    linked.onHost = false;
  }
  run.files->files[toKey] = std::move(linked);
  return {};
}

// `host` is a callable so that the host is asked only when no entry stands at the key.
template <typename Host>
StatusAnswer statusAt(DryRun& run, const std::string& key, Host host) {
  if (run.files->files.empty()) return host();
  auto found = run.files->files.find(key);
  return found == run.files->files.end() ? host() : statusOf(run, key, found->second);
}

// A slot that holds the layer's lock while it runs. The slots reach the
// inner disk directly, never another slot of the layer, so none waits on
// itself.
template <typename Answer, typename... Arguments>
std::function<Answer(Arguments...)> guarded(const std::shared_ptr<DryRun>& run,
                                            std::function<Answer(Arguments...)> slot) {
  // The lock is held until the answer is complete, so bytes are copied to the caller before
  // another thread can change them.
  return [run, slot = std::move(slot)](Arguments... arguments) {
    std::lock_guard<std::mutex> hold(run->mutex);
    return slot(std::forward<Arguments>(arguments)...);
  };
}

// The same for a slot on an open file: one of the host's goes straight to
// `host`, without the lock or the layer's maps. The archive reader reads
// an upload in a child of the run, where a lock held by another thread at
// the fork would never be let go.
template <typename Answer, typename... Arguments>
std::function<Answer(File, Arguments...)> guardedOnFile(const std::shared_ptr<DryRun>& run,
                                                        std::function<Answer(File, Arguments...)> slot,
                                                        std::function<Answer(File, Arguments...)> host) {
  return [run, slot = std::move(slot), host = std::move(host)](File file, Arguments... arguments) {
    // Descriptor 7 lies far below 1 << 29, which is 536,870,912, and takes this way. `host` is a
    // copy of the inner slot, so not even `run` is read.
    if (file.handle < firstHandle) return host(file, std::forward<Arguments>(arguments)...);
    std::lock_guard<std::mutex> hold(run->mutex);
    return slot(file, std::forward<Arguments>(arguments)...);
  };
}

}  // namespace

// Starts from a copy of the inner disk, so a slot not replaced here goes to the host as it is. A
// new slot that changes anything has to be replaced too, or a dry run would reach the real files.
// `files` must not be null.
Disk dryRunDisk(Disk inner, std::shared_ptr<DryRunFiles> files) {
  auto run = std::make_shared<DryRun>();
  run->inner = std::move(inner);
  run->files = std::move(files);
  // Kept with the files so that `writtenAt`, which is given no disk, can follow links as well.
  run->files->canonical = run->inner.canonicalPath;
  Disk disk = run->inner;
  disk.openForReading = [run](const HostPath& path) { return openForReading(*run, path); };
  // Only a path without a change may wait on the host; a changed file is served from memory at
  // once.
  disk.openWaitingForReading = [run](const HostPath& path) {
    std::string key;
    ChangedFile* changed = changedAt(*run->files, path, &key);
    return changed == nullptr ? run->inner.openWaitingForReading(path) : openForReading(*run, path);
  };
  disk.openDirectory = [run](const HostPath& path) {
    return noted(*run, run->inner.openDirectory(path), resolvedDirectory(*run->files, path));
  };
  disk.reachDirectory = [run](const HostPath& path) {
    return noted(*run, run->inner.reachDirectory(path), resolvedDirectory(*run->files, path));
  };
  // The walk reaches a name only where it is no link: the parent's path and
  // the name are the directory's own.
  disk.reachDirectoryIn = [run](File directory, const std::string& name) {
    std::optional<std::string> parent = directoryPath(*run, directory);
    return noted(*run, run->inner.reachDirectoryIn(directory, name),
                 parent ? std::optional<std::string>(joinedPath(*parent, name)) : std::nullopt);
  };
  disk.reachBeneath = [run](File directory, const std::string& relative) {
    std::optional<std::string> parent = directoryPath(*run, directory);
    Opened opened = run->inner.reachBeneath(directory, relative);
    if (opened.error || !parent) return opened;
    std::string path = joinedPath(*parent, relative);
    // `relative` may pass through links, so the host is asked where it leads, and the plain joined
    // path is the fallback.
    return noted(*run, opened, run->inner.canonicalPath(path).value_or(path));
  };
  disk.duplicate = [run](File file) {
    // A file in memory has no host handle to duplicate. A directory's duplicate gets the same path
    // noted, so changes by name work through it too.
    if (copyOf(*run, file) != nullptr) return Opened{File{}, HostError{HostErrorKind::unsupported}};
    return noted(*run, run->inner.duplicate(file), directoryPath(*run, file));
  };
  disk.openIn = [run](File directory, const std::string& name, const WriteOpening& how) {
    return openIn(*run, directory, name, how);
  };
  disk.read = [run](File file, char* into, std::size_t size) {
    OpenCopy* copy = copyOf(*run, file);
    if (copy == nullptr) return run->inner.read(file, into, size);
    ReadAnswer got = readAt(*run, *copy, copy->position, into, size);
    copy->position += static_cast<std::int64_t>(got.size);
    return got;
  };
  disk.readAt = [run](File file, std::int64_t offset, char* into, std::size_t size) {
    OpenCopy* copy = copyOf(*run, file);
    return copy == nullptr ? run->inner.readAt(file, offset, into, size) : readAt(*run, *copy, offset, into, size);
  };
  disk.write = [run](File file, const char* bytes, std::size_t size) {
    OpenCopy* copy = copyOf(*run, file);
    return copy == nullptr ? refused : write(*run, *copy, bytes, size);
  };
  disk.seek = [run](File file, std::int64_t offset) {
    OpenCopy* copy = copyOf(*run, file);
    if (copy == nullptr) return run->inner.seek(file, offset);
    // May lie past the end: the file does not grow until a write fills the gap.
    copy->position = offset;
    return HostError{};
  };
  disk.truncate = [run](File file, std::int64_t size) {
    OpenCopy* copy = copyOf(*run, file);
    if (copy == nullptr) return refused;
    if (!copy->writable) return hostErrorOf(EBADF);
    // Growth is filled with zeros and the position stays. Cut from 10 bytes to 4 with the position
    // at 10, a write of 2 makes 12 bytes, of which 4 to 9 are zero.
    changedOf(*run, *copy).bytes.resize(static_cast<std::size_t>(size), '\0');
    return HostError{};
  };
  // Bytes in memory have nothing to flush, so success is the whole answer.
  disk.sync = [run](File file) { return copyOf(*run, file) == nullptr ? refused : HostError{}; };
  disk.syncDirectory = [](File) {};
  disk.close = [run](File file) {
    // Only the handle goes; what was written stays in the map for later openings and for
    // `writtenAt`.
    if (run->open.erase(file.handle) > 0) return HostError{};
    // Forgotten along with the handle: the host may give the same number to another file, which
    // must not pass for this directory.
    run->directories.erase(file.handle);
    return run->inner.close(file);
  };
  disk.statusOfOpen = [run](File file) {
    OpenCopy* copy = copyOf(*run, file);
    if (copy == nullptr) return run->inner.statusOfOpen(file);
    auto found = run->files->files.find(copy->key);
    // Without an entry the file was opened for writing but not changed yet, and the host's status
    // by key still holds.
    if (found != run->files->files.end()) return statusOf(*run, copy->key, found->second);
    StatusAnswer answer = run->inner.status(copy->key);
    return answer;
  };
  disk.status = [run](const HostPath& path) {
    return statusAt(*run, keyOf(*run->files, path), [&] { return run->inner.status(path); });
  };
  disk.linkStatus = [run](const HostPath& path) {
    return statusAt(*run, keyOf(*run->files, path), [&] { return run->inner.linkStatus(path); });
  };
  disk.statusIn = [run](File directory, const std::string& name) {
    // With nothing changed the directory's path is not needed, and the host answers relative to
    // the open handle itself.
    std::optional<std::string> path = run->files->files.empty() ? std::nullopt : directoryPath(*run, directory);
    if (!path) return run->inner.statusIn(directory, name);
    return statusAt(*run, joinedPath(*path, name), [&] { return run->inner.statusIn(directory, name); });
  };
  disk.linkStatusIn = [run](File directory, const std::string& name) {
    std::optional<std::string> path = run->files->files.empty() ? std::nullopt : directoryPath(*run, directory);
    if (!path) return run->inner.linkStatusIn(directory, name);
    return statusAt(*run, joinedPath(*path, name), [&] { return run->inner.linkStatusIn(directory, name); });
  };
  disk.removeIn = [run](File directory, const std::string& name) { return removeIn(*run, directory, name); };
  disk.renameIn = [run](File directory, const std::string& from, const std::string& to) {
    return renameIn(*run, directory, from, to);
  };
  disk.linkIn = [run](File directory, const std::string& from, const std::string& to) {
    return linkIn(*run, directory, from, to);
  };
  disk.setPermissions = [run](File file, std::uint32_t permissions) {
    OpenCopy* copy = copyOf(*run, file);
    if (copy == nullptr) return refused;
    ChangedFile& changed = changedOf(*run, *copy);
    changed.permissions = permissions;
    // Without this mark `statusOf` would go on showing the host's permissions for a file the host
    // has.
    changed.ownPermissions = true;
    return HostError{};
  };
  disk.setOwner = [run](File file, std::optional<std::uint32_t> user, std::uint32_t group) {
    OpenCopy* copy = copyOf(*run, file);
    if (copy == nullptr) return refused;
    // Only root gives a file away, as on the host.
    if (user && !run->inner.privileged()) return HostError{HostErrorKind::notPermitted};
    ChangedFile& changed = changedOf(*run, *copy);
    if (user) changed.user = *user;
    changed.group = group;
    return HostError{};
  };
  // The lock is put around the slots last, once their bodies are in place. Slots of one type can
  // share a loop, since the braced list needs pointers of a single type.
  for (auto* slot : {&disk.openForReading, &disk.openDirectory, &disk.reachDirectory}) *slot = guarded(run, std::move(*slot));
  disk.reachDirectoryIn = guarded(run, std::move(disk.reachDirectoryIn));
  disk.reachBeneath = guarded(run, std::move(disk.reachBeneath));
  disk.duplicate = guarded(run, std::move(disk.duplicate));
  disk.openIn = guarded(run, std::move(disk.openIn));
  // Only these four let host handles past the lock. The slots that change or close something take
  // it for any handle, `close` because it also drops the directory's note.
  disk.read = guardedOnFile(run, std::move(disk.read), run->inner.read);
  disk.readAt = guardedOnFile(run, std::move(disk.readAt), run->inner.readAt);
  disk.seek = guardedOnFile(run, std::move(disk.seek), run->inner.seek);
  disk.statusOfOpen = guardedOnFile(run, std::move(disk.statusOfOpen), run->inner.statusOfOpen);
  disk.write = guarded(run, std::move(disk.write));
  disk.truncate = guarded(run, std::move(disk.truncate));
  disk.sync = guarded(run, std::move(disk.sync));
  disk.syncDirectory = guarded(run, std::move(disk.syncDirectory));
  disk.close = guarded(run, std::move(disk.close));
  for (auto* slot : {&disk.status, &disk.linkStatus}) *slot = guarded(run, std::move(*slot));
  for (auto* slot : {&disk.statusIn, &disk.linkStatusIn}) *slot = guarded(run, std::move(*slot));
  disk.removeIn = guarded(run, std::move(disk.removeIn));
  disk.renameIn = guarded(run, std::move(disk.renameIn));
  disk.linkIn = guarded(run, std::move(disk.linkIn));
  disk.openWaitingForReading = guarded(run, std::move(disk.openWaitingForReading));
  disk.setPermissions = guarded(run, std::move(disk.setPermissions));
  disk.setOwner = guarded(run, std::move(disk.setOwner));
  return disk;
}

// Takes no lock, so no other thread may be changing `files` meanwhile. Gives a copy: nullopt when
// no entry stands at the path or it is removed, an empty string when the file was emptied.
std::optional<std::string> writtenAt(DryRunFiles& files, const HostPath& path) {
  ChangedFile* changed = changedAt(files, path);
  if (changed == nullptr || changed->removed) return std::nullopt;
  return changed->bytes;
}

}  // namespace ordeline
