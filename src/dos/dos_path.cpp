/*
 * Turns DOS paths into host paths by handing each one to the resolver with context(). Look-ups
 * that must succeed throw a Failure with the reason, while the others return nullopt. Host
 * directories are brought to normal form before they serve as keys, for the cache as for the
 * remembered free space. hostPathFor builds on the throwing look-ups and takes a Failure as the
 * sign to join the remaining names itself.
 */
#include "dos/dos_path.h"

#include <utility>

#include "host/host_name.h"
#include "host/host_path.h"
#include "dos/normal_form.h"
#include "text/failure.h"

namespace ordeline {

namespace {

// A path that leads nowhere: no drive, a name DOS cannot hold, or a
// folder or file that is not there.
[[noreturn]] void fail(std::string_view dosPath, const std::string& why) {
  throw Failure(std::string(dosPath) + ": " + why, Failure::Kind::notFound, why);
}

}  // namespace

DosPaths::DosPaths(DriveMap drives, HostPath currentDir, std::set<char> drivesOut, Disk disk)
    : disk_(std::move(disk)), drives_(makeDrives(drives, currentDir, drivesOut)), privileged_(disk_.privileged()) {
  std::vector<HostPath> board = {drives_.currentDir};
  for (const auto& [letter, dir] : drives_.dirs) board.push_back(dir);
  board_ = std::make_shared<BoardRoots>(board, disk_);
}

std::uint64_t DosPaths::freeBytesOf(const HostPath& hostDir) {
  HostPath dir = normalForm(hostDir);
  auto known = freeBytes_.find(dir);
  // While the entry is kept the disk is not asked again, so the figure stays that of the first
  // call.
  if (known != freeBytes_.end()) return known->second;
  std::uint64_t bytes = disk_.freeBytes(dir);
  freeBytes_.emplace(dir, bytes);
  return bytes;
}

HostPath DosPaths::findExisting(std::string_view dosPath) {
  std::string why;
  std::optional<std::string> found = resolvePath(context(), dosPath, false, why);
  if (!found) fail(dosPath, why);
  return HostPath(std::move(*found));
}

HostPath DosPaths::findForCreating(std::string_view dosPath) {
  std::string why;
  std::optional<std::string> found = resolvePath(context(), dosPath, true, why);
  if (!found) fail(dosPath, why);
  return HostPath(std::move(*found));
}

namespace {

std::optional<std::string> withKind(std::optional<FoundEntry> found, DosPaths::EntryKind& kind) {
  if (!found) return std::nullopt;
  // Set only when something was found; otherwise the caller's value stays, so the result must be
  // tested before `kind` is used.
  kind = found->kind;
  return std::move(found->hostPath);
}

}  // namespace

std::optional<std::string> DosPaths::findEntry(std::string_view dosPath, EntryKind& kind) {
  return withKind(ordeline::findEntry(context(), dosPath, true), kind);
}

std::optional<std::string> DosPaths::findEntryIn(std::string_view directory, std::string_view name, EntryKind& kind) {
  return withKind(ordeline::findEntryIn(context(), directory, name, true), kind);
}

std::optional<FoundEntry> DosPaths::findKind(std::string_view dosPath) {
  return ordeline::findEntry(context(), dosPath, false);
}

std::optional<FoundEntry> DosPaths::findKindIn(std::string_view directory, std::string_view name) {
  return ordeline::findEntryIn(context(), directory, name, false);
}

const std::vector<std::uint32_t>& DosPaths::inodesIn(const HostPath& hostDir) {
  // Refers into the cache's entry, which reading other directories may drop. Element i belongs to
  // element i of namesIn for the same reading.
  return cache_.read(disk_, normalForm(hostDir)).inodes;
}

const NameList& DosPaths::namesIn(const HostPath& hostDir) { return cache_.read(disk_, normalForm(hostDir)).names; }

std::optional<std::string> hostPathFor(DosPaths& paths, std::string_view dosPath) {
  // The drive and the leading separators first: the root or the directory
  // that the names start from.
  std::size_t start = dosPath.size() >= 2 && dosPath[1] == ':' ? 2 : 0;
  while (start < dosPath.size() && isDosSeparator(dosPath[start])) ++start;
  std::string host;
  try {
    host = paths.findExisting(dosPath.substr(0, start));
  } catch (const Failure&) {
    return std::nullopt;
  }
  bool resolving = true;
  for (std::size_t at = start; at < dosPath.size();) {
    std::size_t stop = at;
    while (stop < dosPath.size() && !isDosSeparator(dosPath[stop])) ++stop;
    std::string_view name = dosPath.substr(at, stop - at);
    at = stop + 1;
    // A doubled or trailing separator yields an empty name, which adds nothing.
    if (name.empty()) continue;
    if (resolving) {
      try {
        // Resolves the whole path up to this name, not the name alone. With `C:\DATA\NEW\X.TXT`
        // the calls get `C:\DATA`, then `C:\DATA\NEW`, then all of it; if the last one throws,
        // `host` still holds the path of `NEW`, and `X.TXT` is joined to it below.
        host = paths.findForCreating(dosPath.substr(0, stop));
        continue;
      } catch (const Failure&) {
        // After the first failure the later names are joined without a look-up, so the path
        // returned may name nothing on the disk.
        resolving = false;
      }
    }
    host = joinedPath(host, hostNameOf(name));
  }
  return host;
}

}  // namespace ordeline
