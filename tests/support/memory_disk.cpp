/*
 * Simulates a POSIX-like file system in memory behind the program's Disk interface. diskOn fills a
 * Disk with functions that work on one shared MemoryDisk: entries by inode, open handles by
 * number, the free room and a tick counter that serves as clock. Calls with a path go through
 * resolve, calls with an open directory through inDirectory, and both reach lookUp, which checks
 * that the directory may be searched. Failures come back as a HostError built from an errno value,
 * whereas the functions that stage entries for a test throw. Staging looks paths up with root's
 * rights and needs the parent directory to be there first.
 */
#include "support/memory_disk.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "host/posix_error.h"

namespace ordeline::testing {

namespace {

using Shared = std::shared_ptr<MemoryDisk>;

// Zero means "not there" in Step, Found and InDirectory, so the root has to have another number.
constexpr std::uint64_t rootInode = 1;
// As many links as the host follows in one path.
constexpr int linkLimit = 40;

HostError fault(int code) { return hostErrorOf(code); }

// Empty parts fall away, so "/a//b/" gives "a" and "b", and "/" gives nothing. The parts are views
// into `path`, whose text must outlive them.
std::vector<std::string_view> componentsOf(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The bound includes path.size() because start may come to stand just past a final "/"; find
  // then gives npos, which min cuts back to the size.
  while (start <= path.size()) {
    std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool isDirectory(const MemoryEntry& entry) { return entry.type == EntryType::directory; }

// The permission bits as the host applies them: root reads and writes
// anything, and searches any directory but runs only what someone may run.
bool allowed(const MemoryDisk& disk, const MemoryEntry& entry, unsigned access) {
  if (disk.privileged) {
    return (access & searchAccess) == 0 || isDirectory(entry) || (entry.permissions & 0111) != 0;
  }
  // Just one class of bits counts, the first that matches: an owner is refused by 0077 although
  // everyone else is let in. With 0640 and a matching group, the shift by 3 leaves 4 in the low
  // three bits, which grants reading alone.
  std::uint32_t bits = entry.user == disk.user    ? entry.permissions >> 6
                       : entry.group == disk.group ? entry.permissions >> 3
                                                   : entry.permissions;
  return (bits & access & 7) == (access & 7);
}

// "." and ".." are worked out here and are not kept in `names`, so listings do not show them. The
// root is its own parent, which makes "/.." the root again.
std::optional<std::uint64_t> childOf(const MemoryDisk& disk, std::uint64_t dir, std::string_view name) {
  const MemoryEntry& entry = disk.entries.at(dir);
  if (name == ".") return dir;
  if (name == "..") return entry.parent;
  for (const auto& [childName, inode] : entry.names) {
    if (childName == name) return inode;
  }
  return std::nullopt;
}

// Where a name in a directory leads: the directory must be one and be
// searchable; the inode is 0 when the name is not there.
struct Step {
  HostError error;
  std::uint64_t inode = 0;
};

// The order matters for the answer: a file used as a directory gives ENOTDIR whatever its
// permission bits. A missing name is no error here, as a caller may be about to create it.
Step lookUp(const MemoryDisk& disk, std::uint64_t dir, std::string_view name) {
  const MemoryEntry& entry = disk.entries.at(dir);
  if (!isDirectory(entry)) return {fault(ENOTDIR)};
  if (!allowed(disk, entry, searchAccess)) return {fault(EACCES)};
  return {{}, childOf(disk, dir, name).value_or(0)};
}

struct Found {
  HostError error;
  std::uint64_t parent = 0;  // the directory that holds the last name
  std::string name;
  std::uint64_t inode = 0;   // 0: the last name is not there
};

// Leaves parent and inode at 0, so callers must look at the error before they use either.
Found failed(HostError error) {
  Found found;
  found.error = error;
  return found;
}

// Walks the path one name at a time and calls itself for each link it follows. `links` is shared
// by the whole recursion, so links inside link targets count toward the same limit. A missing last
// name is answered without an error, with the directory and the name where it would go; a missing
// name before that is ENOENT.
Found resolveFrom(const MemoryDisk& disk, std::uint64_t start, std::string_view path, bool followLast, int& links) {
  Found found;
  std::uint64_t current = path.starts_with('/') ? rootInode : start;
  std::vector<std::string_view> parts = componentsOf(path);
  // These stand when the path has no parts: "/" answers the root itself, with an empty name.
  found.inode = current;
  found.parent = disk.entries.at(current).parent;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    Step step = lookUp(disk, current, parts[i]);
    if (step.error) return failed(step.error);
    if (step.inode == 0) {
      if (!last) return failed(fault(ENOENT));
      return {{}, current, std::string(parts[i]), 0};
    }
    const MemoryEntry& next = disk.entries.at(step.inode);
    // A link in the middle of a path is followed in any case; one at the end only if the caller
    // asks, which lets linkStatus and the staging functions see the link itself.
    if (next.type == EntryType::link && (!last || followLast)) {
      // Forty links pass and the 41st gives ELOOP, which also ends the recursion for a link that
      // leads to itself.
      if (++links > linkLimit) return failed(fault(ELOOP));
      // A relative target starts from the directory that holds the link, not from where the whole
      // path began. For "/a/l/f" with l leading to "../b", the inner call starts in /a and yields
      // /b, and f is then looked up in /b.
      Found target = resolveFrom(disk, current, next.bytes, true, links);
      if (target.error) return target;
      if (!last && target.inode == 0) return failed(fault(ENOENT));
      if (last) return target;
      current = target.inode;
      continue;
    }
    if (last) return {{}, current, std::string(parts[i]), step.inode};
    current = step.inode;
  }
  return found;
}

// There is no current directory on this disk, so a relative path has nowhere to start and gives
// ENOENT.
Found resolve(const MemoryDisk& disk, const HostPath& path, bool followLast) {
  int links = 0;
  if (!path.starts_with('/')) return failed(fault(ENOENT));
  return resolveFrom(disk, rootInode, path, followLast, links);
}

// An existing entry, or why there is none.
Found existing(const MemoryDisk& disk, const HostPath& path, bool followLast) {
  Found found = resolve(disk, path, followLast);
  if (!found.error && found.inode == 0) found.error = fault(ENOENT);
  return found;
}

// A link's size is the length of its target text, and a directory reports a fixed 4096 whatever it
// holds.
FileStatus statusOf(const MemoryDisk& disk, std::uint64_t inode) {
  const MemoryEntry& entry = disk.entries.at(inode);
  FileStatus status;
  status.type = entry.type;
  status.permissions = entry.permissions;
  status.size = isDirectory(entry) ? 4096 : static_cast<std::int64_t>(entry.bytes.size());
  status.device = 1;
  status.inode = inode;
  status.links = entry.links;
  // A directory's own name, its ".", and the ".." of each directory in it.
  if (isDirectory(entry)) {
    status.links = 2;
    // A directory with two directories and a file in it therefore has 4 links: 2 of its own and
    // one for each directory.
    for (const auto& item : entry.names) status.links += isDirectory(disk.entries.at(item.second)) ? 1 : 0;
  }
  status.modifiedSeconds = entry.modified;
  status.user = entry.user;
  status.group = entry.group;
  return status;
}

// Expects a result that has been through `existing` or the same check: with no error the inode
// must be that of an entry, or the lookup in statusOf throws.
StatusAnswer statusAnswer(const MemoryDisk& disk, const Found& found) {
  if (found.error) return {FileStatus{}, found.error};
  return {statusOf(disk, found.inode), {}};
}

// Null for a number that was never opened or has been closed. The callers turn that into EBADF or
// EINVAL.
MemoryDisk::Handle* handleOf(MemoryDisk& disk, File file) {
  auto found = disk.handles.find(file.handle);
  return found == disk.handles.end() ? nullptr : &found->second;
}

// Checks nothing: whoever calls it has settled the permissions. The rights are fixed in the handle
// from here on, so a later change of the file's bits does not touch it. Numbers only count up, so
// a closed handle's number is not given out again.
Opened opening(MemoryDisk& disk, std::uint64_t inode, bool reads, bool writes) {
  int handle = disk.nextHandle++;
  disk.handles[handle] = MemoryDisk::Handle{inode, 0, reads, writes};
  return {File{handle}, {}};
}

// The open directory a `*In` call names, searchable, and the name's inode in it.
struct InDirectory {
  HostError error;
  std::uint64_t dir = 0;
  std::uint64_t inode = 0;
};

// Finds the name itself and does not follow it if it is a link. A handle on a file instead of a
// directory gives ENOTDIR, through lookUp.
InDirectory inDirectory(MemoryDisk& disk, File directory, std::string_view name) {
  MemoryDisk::Handle* handle = handleOf(disk, directory);
  if (handle == nullptr) return {fault(EBADF)};
  Step step = lookUp(disk, handle->inode, name);
  return {step.error, handle->inode, step.inode};
}

// Room on the volume for a file to hold `size` bytes; it takes it.
bool takeRoom(MemoryDisk& disk, const MemoryEntry& entry, std::size_t size) {
  if (!disk.freeBytes || size <= entry.bytes.size()) {
    if (disk.freeBytes) *disk.freeBytes += entry.bytes.size() - size;
    return true;
  }
  std::uint64_t more = size - entry.bytes.size();
  if (more > *disk.freeBytes) return false;
  *disk.freeBytes -= more;
  return true;
}

// The changes of a directory's names need writing and searching it.
HostError mayChange(const MemoryDisk& disk, std::uint64_t dir) {
  if (disk.readOnly) return fault(EROFS);
  if (!allowed(disk, disk.entries.at(dir), writeAccess | searchAccess)) return fault(EACCES);
  return {};
}

// The name must be there, as the search result is used unchecked. Once the last name goes, the
// room is given back, but the entry stays in `entries`, so handles that are still open on it can
// go on reading.
void dropName(MemoryDisk& disk, std::uint64_t dir, std::string_view name) {
  auto& names = disk.entries.at(dir).names;
  auto at = std::find_if(names.begin(), names.end(), [&](const auto& item) { return item.first == name; });
  MemoryEntry& entry = disk.entries.at(at->second);
  names.erase(at);
  if (--entry.links == 0 && disk.freeBytes) *disk.freeBytes += entry.bytes.size();
}

// Does not look whether the name is taken; callers do that first. The rising tick gives each new
// or changed entry a later time than the one before.
MemoryEntry& made(MemoryDisk& disk, std::uint64_t dir, const std::string& name, MemoryEntry entry) {
  std::uint64_t inode = disk.nextInode++;
  entry.links = 1;
  entry.modified = ++disk.tick;
  // Only directories record where they are, since a file may have several names. childOf needs the
  // parent for "..", and pathOf needs both to build a path.
  if (isDirectory(entry)) {
    entry.parent = dir;
    entry.name = name;
  }
  disk.entries.at(dir).names.emplace_back(name, inode);
  return disk.entries[inode] = std::move(entry);
}

// Creates the file or opens the one that is there, never both: createNew on an existing name is
// EEXIST, even if the name is a link, and without it a missing name is ENOENT.
Opened openIn(MemoryDisk& disk, File directory, const std::string& name, const WriteOpening& how) {
  InDirectory place = inDirectory(disk, directory, name);
  if (place.error) return {File{}, place.error};
  if (place.inode == 0) {
    if (!how.createNew) return {File{}, fault(ENOENT)};
    if (HostError error = mayChange(disk, place.dir)) return {File{}, error};
    MemoryEntry entry;
    // The mask takes bits away from those asked for: 0666 under a mask of 022 gives 0644.
    entry.permissions = how.permissions & ~disk.mask & 07777;
    entry.user = disk.user;
    const MemoryEntry& parent = disk.entries.at(place.dir);
    // A directory with the set-group-ID bit (02000) hands its own group to new files.
    entry.group = (parent.permissions & 02000) != 0 ? parent.group : disk.group;
    made(disk, place.dir, name, std::move(entry));
    // `made` has just used nextInode, so the new file is one below the counter. The new file's own
    // bits are not checked: one created with 0444 can still be written through this handle, as on
    // POSIX.
    return opening(disk, disk.nextInode - 1, how.way == WriteOpening::Way::keeping, true);
  }
  if (how.createNew) return {File{}, fault(EEXIST)};
  MemoryEntry& entry = disk.entries.at(place.inode);
  // The last name is not followed, so writing cannot land on a link's target.
  if (entry.type == EntryType::link) return {File{}, fault(ELOOP)};
  if (isDirectory(entry)) return {File{}, fault(EISDIR)};
  if (disk.readOnly) return {File{}, fault(EROFS)};
  bool reads = how.way == WriteOpening::Way::keeping;
  // The keeping way opens for reading as well as writing and so needs both rights.
  if (!allowed(disk, entry, reads ? writeAccess | readAccess : unsigned{writeAccess})) return {File{}, fault(EACCES)};
  if (how.way == WriteOpening::Way::emptying) {
    // The room goes back before clear(), because takeRoom has to see the old size.
    takeRoom(disk, entry, 0);
    entry.bytes.clear();
    entry.modified = ++disk.tick;
  }
  return opening(disk, place.inode, reads, true);
}

// Leaves the handle's offset alone; the read function in diskOn moves it. A handle opened without
// reading gives EBADF, and a readable one on a directory gives EISDIR.
ReadAnswer readAt(MemoryDisk& disk, File file, std::int64_t offset, char* into, std::size_t size) {
  MemoryDisk::Handle* handle = handleOf(disk, file);
  if (handle == nullptr || !handle->reads) return {0, fault(EBADF)};
  const MemoryEntry& entry = disk.entries.at(handle->inode);
  if (isDirectory(entry)) return {0, fault(EISDIR)};
  if (offset < 0) return {0, fault(EINVAL)};
  // An offset at or past the end is cut to the size, which gives 0 bytes and no error: the end of
  // the file.
  std::size_t from = std::min(static_cast<std::size_t>(offset), entry.bytes.size());
  std::size_t got = std::min(size, entry.bytes.size() - from);
  std::memcpy(into, entry.bytes.data() + from, got);
  return {got, {}};
}

// Writes at the handle's offset and moves it. On a full disk the bytes that fitted stay written
// and the offset stands after them, although the answer is ENOSPC.
HostError write(MemoryDisk& disk, File file, const char* bytes, std::size_t size) {
  MemoryDisk::Handle* handle = handleOf(disk, file);
  if (handle == nullptr || !handle->writes) return fault(EBADF);
  MemoryEntry& entry = disk.entries.at(handle->inode);
  std::size_t at = static_cast<std::size_t>(handle->offset);
  std::size_t fits = size;
  // As much goes out as there is room for; the rest is a full disk.
  if (disk.freeBytes) {
    // The furthest the file can grow to. With 4 bytes in the file, 10 free and the offset at 12,
    // reach is 14, so 2 of 5 bytes go out.
    std::size_t reach = entry.bytes.size() + static_cast<std::size_t>(*disk.freeBytes);
    fits = at >= reach ? 0 : std::min(size, reach - at);
  }
  if (at + fits > entry.bytes.size()) {
    takeRoom(disk, entry, at + fits);
    entry.bytes.resize(at + fits, '\0');
  }
  entry.bytes.replace(at, fits, bytes, fits);
  handle->offset += static_cast<std::int64_t>(fits);
  entry.modified = ++disk.tick;
  return fits < size ? fault(ENOSPC) : HostError{};
}

// Growing fills with NUL bytes and needs room, while shrinking gives room back. The handle's
// offset stays where it was, even past the new end.
HostError truncate(MemoryDisk& disk, File file, std::int64_t size) {
  MemoryDisk::Handle* handle = handleOf(disk, file);
  if (handle == nullptr || !handle->writes || size < 0) return fault(EINVAL);
  MemoryEntry& entry = disk.entries.at(handle->inode);
  if (!takeRoom(disk, entry, static_cast<std::size_t>(size))) return fault(ENOSPC);
  entry.bytes.resize(static_cast<std::size_t>(size), '\0');
  entry.modified = ++disk.tick;
  return {};
}

HostError mayAccess(const MemoryDisk& disk, const HostPath& path, unsigned access) {
  Found found = existing(disk, path, true);
  if (found.error) return found.error;
  // Asked before the permission bits, so on a read-only disk writing is refused to root as well.
  if ((access & writeAccess) != 0 && disk.readOnly) return fault(EROFS);
  return allowed(disk, disk.entries.at(found.inode), access) ? HostError{} : fault(EACCES);
}

// Takes away the name alone, and for a link the link and not its target. A refusal to change the
// directory is reported before EISDIR.
HostError removeIn(MemoryDisk& disk, File directory, const std::string& name) {
  InDirectory place = inDirectory(disk, directory, name);
  if (place.error) return place.error;
  if (place.inode == 0) return fault(ENOENT);
  if (HostError error = mayChange(disk, place.dir)) return error;
  if (isDirectory(disk.entries.at(place.inode))) return fault(EISDIR);
  dropName(disk, place.dir, name);
  return {};
}

// Both names are in the same directory, so the moved entry's parent never needs changing. Every
// check comes before the first change, so a refused rename leaves the names as they were.
HostError renameIn(MemoryDisk& disk, File directory, const std::string& from, const std::string& to) {
  InDirectory source = inDirectory(disk, directory, from);
  if (source.error) return source.error;
  if (source.inode == 0) return fault(ENOENT);
  if (HostError error = mayChange(disk, source.dir)) return error;
  // The error is not looked at: it depends on the directory alone, and the lookup of `from` has
  // already passed there.
  InDirectory target = inDirectory(disk, directory, to);
  auto& names = disk.entries.at(source.dir).names;
  // Covers a rename to the same name, and two names of one file, where POSIX rename does nothing
  // and both stay.
  if (target.inode == source.inode) return {};
  if (target.inode != 0) {
    const MemoryEntry& replaced = disk.entries.at(target.inode);
    bool moving = isDirectory(disk.entries.at(source.inode));
    if (isDirectory(replaced) && !moving) return fault(EISDIR);
    if (!isDirectory(replaced) && moving) return fault(ENOTDIR);
    // A directory may replace only an empty one; otherwise the entries in it would lose their
    // path.
    if (isDirectory(replaced) && !replaced.names.empty()) return fault(ENOTEMPTY);
  }
  std::uint64_t inode = source.inode;
  auto at = std::find_if(names.begin(), names.end(), [&](const auto& item) { return item.first == from; });
  names.erase(at);
  // The name that is replaced keeps its place in the listing.
  auto old = std::find_if(names.begin(), names.end(), [&](const auto& item) { return item.first == to; });
  if (old != names.end()) {
    MemoryEntry& replaced = disk.entries.at(old->second);
    // The replaced file loses a name as in dropName, and its room returns only when that was its
    // last.
    if (--replaced.links == 0 && disk.freeBytes) *disk.freeBytes += replaced.bytes.size();
    old->second = inode;
  } else {
    names.emplace_back(to, inode);
  }
  MemoryEntry& moved = disk.entries.at(inode);
  // pathOf builds paths from this field, so it has to follow the name in the parent.
  if (isDirectory(moved)) moved.name = to;
  return {};
}

HostError linkIn(MemoryDisk& disk, File directory, const std::string& from, const std::string& to) {
  InDirectory source = inDirectory(disk, directory, from);
  if (source.error) return source.error;
  if (source.inode == 0) return fault(ENOENT);
  // A directory holds a single parent and name, so it cannot have a second one.
  if (isDirectory(disk.entries.at(source.inode))) return fault(EPERM);
  if (inDirectory(disk, directory, to).inode != 0) return fault(EEXIST);
  if (HostError error = mayChange(disk, source.dir)) return error;
  disk.entries.at(source.dir).names.emplace_back(to, source.inode);
  ++disk.entries.at(source.inode).links;
  return {};
}

// Only its owner or root changes a file's bits or owner.
HostError mayRuleOver(const MemoryDisk& disk, const MemoryEntry& entry) {
  if (disk.readOnly) return fault(EROFS);
  return disk.privileged || entry.user == disk.user ? HostError{} : fault(EPERM);
}

// An empty `user` leaves the owner as it is. Without root's rights the owner can only name itself
// again, and the group must be the present one or the disk's own. Both are checked before either
// is set.
HostError setOwner(MemoryDisk& disk, File file, std::optional<std::uint32_t> user, std::uint32_t group) {
  MemoryDisk::Handle* handle = handleOf(disk, file);
  if (handle == nullptr) return fault(EBADF);
  MemoryEntry& entry = disk.entries.at(handle->inode);
  if (HostError error = mayRuleOver(disk, entry)) return error;
  if (!disk.privileged && ((user && *user != entry.user) || (group != entry.group && group != disk.group))) {
    return fault(EPERM);
  }
  if (user) entry.user = *user;
  entry.group = group;
  return {};
}

// Listing needs the right to read the directory; the way to it needs searching. Names come in the
// order of `names`, which orderListing can change.
HostError listDirectory(const MemoryDisk& disk, const HostPath& path, const ListedEntryVisitor& visit) {
  Found found = existing(disk, path, true);
  if (found.error) return found.error;
  const MemoryEntry& dir = disk.entries.at(found.inode);
  if (!isDirectory(dir)) return fault(ENOTDIR);
  if (!allowed(disk, dir, readAccess)) return fault(EACCES);
  // A copy: the visitor may change the directory.
  std::vector<std::pair<std::string, std::uint64_t>> names = dir.names;
  // A name that the visitor removed meanwhile is still visited; its entry is found because removal
  // leaves it in `entries`.
  for (const auto& [name, inode] : names) visit(ListedEntry{name, disk.entries.at(inode).type, inode});
  return {};
}

// For directories only, as other entries record no parent or name. The test for the root ends the
// recursion, since the root is its own parent.
HostPath pathOf(const MemoryDisk& disk, std::uint64_t dir) {
  if (dir == rootInode) return "/";
  HostPath parent = pathOf(disk, disk.entries.at(dir).parent);
  return (parent == "/" ? parent : parent + "/") + disk.entries.at(dir).name;
}

// Without `reads` the directory is only a place to start `*In` calls from: its read permission is
// not asked for, and the handle cannot be read.
Opened openDirectoryOnly(MemoryDisk& disk, const HostPath& path, bool reads) {
  Found found = existing(disk, path, true);
  if (found.error) return {File{}, found.error};
  const MemoryEntry& entry = disk.entries.at(found.inode);
  if (!isDirectory(entry)) return {File{}, fault(ENOTDIR)};
  if (reads && !allowed(disk, entry, readAccess)) return {File{}, fault(EACCES)};
  return opening(disk, found.inode, reads, false);
}

// What the test itself finds, whatever the program may.
Found asTest(MemoryDisk& disk, const HostPath& path) {
  // Root's rights are lent for this one lookup and then put back, so the program's calls still
  // meet the real setting.
  bool privileged = std::exchange(disk.privileged, true);
  Found found = resolve(disk, path, false);
  disk.privileged = privileged;
  return found;
}

// Throws when the parent is missing or the name is taken. The mask, the read-only mark and the
// free room play no part, so a test can fill a disk that the program may not write. The entry gets
// the disk's user and group, which a test can change through the reference.
MemoryEntry& staged(MemoryDisk& disk, const HostPath& path, MemoryEntry entry) {
  Found found = asTest(disk, path);
  if (found.error || found.inode != 0 || found.parent == 0) throw std::logic_error("cannot stage " + path);
  entry.user = disk.user;
  entry.group = disk.group;
  return made(disk, found.parent, found.name, std::move(entry));
}

}  // namespace

std::shared_ptr<MemoryDisk> memoryDisk(bool privileged) {
  auto disk = std::make_shared<MemoryDisk>();
  disk->privileged = privileged;
  if (privileged) disk->user = disk->group = 0;
  MemoryEntry& root = disk->entries[rootInode];
  root.type = EntryType::directory;
  root.permissions = 0755;
  root.links = 1;
  // Makes ".." at the root stay there, and gives resolveFrom a parent for the path "/".
  root.parent = rootInode;
  return disk;
}

// The functions that use the disk each hold a share of it, so it lives as long as they do. Two
// Disks made from the same pointer see the same files and the same handles.
Disk diskOn(const Shared& shared) {
  Disk disk;
  disk.openForReading = [shared](const HostPath& path) {
    MemoryDisk& d = *shared;
    Found found = existing(d, path, true);
    if (found.error) return Opened{File{}, found.error};
    if (!allowed(d, d.entries.at(found.inode), readAccess)) return Opened{File{}, fault(EACCES)};
    // A directory passes here too; it is the read that then fails with EISDIR.
    return opening(d, found.inode, true, false);
  };
  // Nothing in memory makes an open wait, so the two are the same.
  disk.openWaitingForReading = disk.openForReading;
  disk.openDirectory = [shared](const HostPath& path) { return openDirectoryOnly(*shared, path, true); };
  disk.openIn = [shared](File directory, const std::string& name, const WriteOpening& how) {
    return openIn(*shared, directory, name, how);
  };
  disk.read = [shared](File file, char* into, std::size_t size) {
    MemoryDisk::Handle* handle = handleOf(*shared, file);
    if (handle == nullptr) return ReadAnswer{0, fault(EBADF)};
    // Reads at the handle's offset, which then moves by what was got; after an error that is 0, so
    // it stays.
    ReadAnswer got = readAt(*shared, file, handle->offset, into, size);
    handle->offset += static_cast<std::int64_t>(got.size);
    return got;
  };
  disk.readAt = [shared](File file, std::int64_t offset, char* into, std::size_t size) {
    return readAt(*shared, file, offset, into, size);
  };
  disk.write = [shared](File file, const char* bytes, std::size_t size) { return write(*shared, file, bytes, size); };
  disk.seek = [shared](File file, std::int64_t offset) {
    MemoryDisk::Handle* handle = handleOf(*shared, file);
    if (handle == nullptr || offset < 0) return fault(EINVAL);
    // Past the end is allowed; a read there gets 0 bytes.
    handle->offset = offset;
    return HostError{};
  };
  disk.truncate = [shared](File file, std::int64_t size) { return truncate(*shared, file, size); };
  disk.sync = [shared](File file) { return handleOf(*shared, file) == nullptr ? fault(EBADF) : HostError{}; };
  disk.syncDirectory = [](File) {};
  // Closing the same handle twice gives EBADF the second time.
  disk.close = [shared](File file) { return shared->handles.erase(file.handle) == 0 ? fault(EBADF) : HostError{}; };
  disk.statusOfOpen = [shared](File file) {
    MemoryDisk::Handle* handle = handleOf(*shared, file);
    if (handle == nullptr) return StatusAnswer{FileStatus{}, fault(EBADF)};
    return StatusAnswer{statusOf(*shared, handle->inode), {}};
  };
  disk.status = [shared](const HostPath& path) { return statusAnswer(*shared, existing(*shared, path, true)); };
  disk.linkStatus = [shared](const HostPath& path) { return statusAnswer(*shared, existing(*shared, path, false)); };
  auto statusIn = [shared](File directory, const std::string& name, bool follow) {
    MemoryDisk& d = *shared;
    InDirectory place = inDirectory(d, directory, name);
    if (place.error) return StatusAnswer{FileStatus{}, place.error};
    if (place.inode == 0) return StatusAnswer{FileStatus{}, fault(ENOENT)};
    if (!follow || d.entries.at(place.inode).type != EntryType::link) return StatusAnswer{statusOf(d, place.inode), {}};
    int links = 0;
    // Resolved again from the open directory, so that a relative target starts there. A link that
    // leads nowhere ends as ENOENT.
    Found found = resolveFrom(d, place.dir, name, true, links);
    if (!found.error && found.inode == 0) found.error = fault(ENOENT);
    return statusAnswer(d, found);
  };
  disk.statusIn = [statusIn](File directory, const std::string& name) { return statusIn(directory, name, true); };
  disk.linkStatusIn = [statusIn](File directory, const std::string& name) { return statusIn(directory, name, false); };
  disk.mayAccess = [shared](const HostPath& path, unsigned access) { return mayAccess(*shared, path, access); };
  // True only for a directory that may be both read and searched. The handle it opens for the test
  // is taken out again, so none is left over.
  disk.opensAsDirectory = [shared](const HostPath& path) {
    Opened opened = openDirectoryOnly(*shared, path, true);
    if (opened.error) return false;
    std::uint64_t inode = shared->handles.at(opened.file.handle).inode;
    shared->handles.erase(opened.file.handle);
    return allowed(*shared, shared->entries.at(inode), searchAccess);
  };
  disk.removeIn = [shared](File directory, const std::string& name) { return removeIn(*shared, directory, name); };
  disk.renameIn = [shared](File directory, const std::string& from, const std::string& to) {
    return renameIn(*shared, directory, from, to);
  };
  disk.linkIn = [shared](File directory, const std::string& from, const std::string& to) {
    return linkIn(*shared, directory, from, to);
  };
  disk.setPermissions = [shared](File file, std::uint32_t permissions) {
    MemoryDisk::Handle* handle = handleOf(*shared, file);
    if (handle == nullptr) return fault(EBADF);
    MemoryEntry& entry = shared->entries.at(handle->inode);
    if (HostError error = mayRuleOver(*shared, entry)) return error;
    entry.permissions = permissions & 07777;
    return HostError{};
  };
  disk.setOwner = [shared](File file, std::optional<std::uint32_t> user, std::uint32_t group) {
    return setOwner(*shared, file, user, group);
  };
  disk.listDirectory = [shared](const HostPath& path, const ListedEntryVisitor& visit) {
    return listDirectory(*shared, path, visit);
  };
  // With no limit set it answers 2 to the power of 40, a figure large enough to stand for plenty.
  disk.freeBytes = [shared](const HostPath&) { return shared->freeBytes.value_or(std::uint64_t{1} << 40); };
  disk.privileged = [shared] { return shared->privileged; };
  disk.newFilePermissions = [shared] { return 0666 & ~shared->mask; };
  disk.reachDirectory = [shared](const HostPath& path) { return openDirectoryOnly(*shared, path, false); };
  disk.reachDirectoryIn = [shared](File directory, const std::string& name) {
    MemoryDisk& d = *shared;
    InDirectory place = inDirectory(d, directory, name);
    if (place.error) return Opened{File{}, place.error};
    if (place.inode == 0) return Opened{File{}, fault(ENOENT)};
    if (!isDirectory(d.entries.at(place.inode))) return Opened{File{}, fault(ENOTDIR)};
    return opening(d, place.inode, false, false);
  };
  // No resolution in one call here: the board walks.
  disk.reachBeneath = [](File, const std::string&) {
    return Opened{File{}, HostError{HostErrorKind::unsupported, ENOSYS}};
  };
  disk.linkText = [shared](File directory, const std::string& name) -> std::optional<std::string> {
    InDirectory place = inDirectory(*shared, directory, name);
    if (place.error || place.inode == 0) return std::nullopt;
    const MemoryEntry& entry = shared->entries.at(place.inode);
    if (entry.type != EntryType::link) return std::nullopt;
    return entry.bytes;
  };
  disk.duplicate = [shared](File file) {
    MemoryDisk::Handle* handle = handleOf(*shared, file);
    if (handle == nullptr) return Opened{File{}, fault(EBADF)};
    // The copy starts with the same rights and offset, but from then on each handle moves its own
    // offset.
    MemoryDisk::Handle copy = *handle;
    int number = shared->nextHandle++;
    shared->handles[number] = copy;
    return Opened{File{number}, {}};
  };
  disk.canonicalPath = [shared](const HostPath& path) -> std::optional<HostPath> {
    Found found = existing(*shared, path, true);
    if (found.error) return std::nullopt;
    // The last name found may be ".." or ".": for "/a/b/.." it is "..", while the inode is that of
    // /a. So a directory's path is built from its inode.
    if (isDirectory(shared->entries.at(found.inode))) return pathOf(*shared, found.inode);
    // A file has no path of its own, so it gets that of the directory where the lookup ended,
    // after any links, and the name found there.
    HostPath parent = pathOf(*shared, found.parent);
    return (parent == "/" ? parent : parent + "/") + found.name;
  };
  return disk;
}

MemoryEntry& addDirectory(MemoryDisk& disk, const HostPath& path, std::uint32_t permissions) {
  MemoryEntry entry;
  entry.type = EntryType::directory;
  entry.permissions = permissions;
  return staged(disk, path, std::move(entry));
}

MemoryEntry& addFile(MemoryDisk& disk, const HostPath& path, const std::string& bytes, std::uint32_t permissions) {
  MemoryEntry entry;
  entry.permissions = permissions;
  entry.bytes = bytes;
  return staged(disk, path, std::move(entry));
}

MemoryEntry& addLink(MemoryDisk& disk, const HostPath& path, const std::string& target) {
  MemoryEntry entry;
  entry.type = EntryType::link;
  entry.permissions = 0777;
  entry.bytes = target;
  return staged(disk, path, std::move(entry));
}

// Adds a name for the same inode, so both show the same bytes and owner. If `existing` is a link,
// the new name is for the link itself, because asTest does not follow the last name.
MemoryEntry& addHardLink(MemoryDisk& disk, const HostPath& path, const HostPath& existing) {
  Found file = asTest(disk, existing);
  Found place = asTest(disk, path);
  if (file.error || file.inode == 0 || place.error || place.inode != 0) throw std::logic_error("cannot link " + path);
  disk.entries.at(place.parent).names.emplace_back(place.name, file.inode);
  MemoryEntry& entry = disk.entries.at(file.inode);
  ++entry.links;
  return entry;
}

// Null when the path leads nowhere. A link at the end is given as the link, not as its target.
MemoryEntry* entryAt(MemoryDisk& disk, const HostPath& path) {
  Found found = asTest(disk, path);
  return found.error || found.inode == 0 ? nullptr : &disk.entries.at(found.inode);
}

// Nothing for a missing path, a directory or a link, so a test can tell these from an empty file.
std::optional<std::string> bytesAt(MemoryDisk& disk, const HostPath& path) {
  MemoryEntry* entry = entryAt(disk, path);
  if (entry == nullptr || entry->type != EntryType::regular) return std::nullopt;
  return entry->bytes;
}

// Empty for a path that is not there, just as for an empty directory.
std::vector<std::string> namesAt(MemoryDisk& disk, const HostPath& path) {
  std::vector<std::string> names;
  if (MemoryEntry* entry = entryAt(disk, path)) {
    for (const auto& item : entry->names) names.push_back(item.first);
  }
  return names;
}

// Puts the names in `first` in front, in that order. A name not in it ranks first.size(), and the
// stable sort keeps such names as they stood: A, C, B, D with first {B, A} becomes B, A, C, D.
void orderListing(MemoryDisk& disk, const HostPath& path, const std::vector<std::string>& first) {
  MemoryEntry* dir = entryAt(disk, path);
  if (dir == nullptr) throw std::logic_error("no directory " + path);
  std::stable_sort(dir->names.begin(), dir->names.end(), [&](const auto& a, const auto& b) {
    auto rank = [&](const std::string& name) {
      return static_cast<std::size_t>(std::find(first.begin(), first.end(), name) - first.begin());
    };
    return rank(a.first) < rank(b.first);
  });
}

}  // namespace ordeline::testing
