#include "run/settings_file.h"

#include <string_view>

#include "text/failure.h"
#include "text/ascii.h"

namespace ordeline {

namespace {

constexpr std::string_view settingsName = "ORDELINE.CFG";

bool isRegularFile(Disk& disk, const HostPath& path) {
  StatusAnswer found = disk.status(path);
  return !found.error && found.status.type == EntryType::regular;
}

}  // namespace

std::optional<HostPath> findSettingsFile(Disk& disk, const HostPath& currentDir,
                                         const std::optional<std::string>& variable) {
  if (variable) {
    HostPath named = joinedPath(currentDir, *variable);
    if (!isRegularFile(disk, named)) {
      throw Failure("ORDELINE_CFG names " + *variable + ", which is not a readable file");
    }
    return named;
  }
  HostPath exact = joinedPath(currentDir, settingsName);
  if (isRegularFile(disk, exact)) return exact;
  // Of several names that differ only in case, the first in byte order.
  std::optional<std::string> found;
  disk.listDirectory(currentDir, [&](const ListedEntry& entry) {
    if (!sameIgnoringAsciiCase(entry.name, settingsName)) return;
    // The listing's own word stands, but for a link or a type it did not give.
    bool regular = entry.type == EntryType::regular;
    if (entry.type == EntryType::link || entry.type == EntryType::unknown) {
      regular = isRegularFile(disk, joinedPath(currentDir, entry.name));
    }
    if (regular && (!found || entry.name < *found)) found = std::string(entry.name);
  });
  if (!found) return std::nullopt;
  return joinedPath(currentDir, *found);
}

HostDirectory probeHostDirectory(Disk& disk, const std::string& hostPath, const HostPath& currentDir) {
  using State = HostDirectory::State;
  HostDirectory found;
  // A NUL would end the name the host is given: the line names no directory.
  if (hostPath.empty() || hostPath.find('\0') != std::string::npos) return found;
  HostPath path = joinedPath(currentDir, hostPath);
  StatusAnswer status = disk.status(path);
  if (status.error) {
    // Nothing mounted, or a share down: the drive is out, not misnamed.
    if (status.error.is(HostErrorKind::missing) || status.error.is(HostErrorKind::notDirectory)) {
      found.state = State::missing;
    }
    if (status.error.is(HostErrorKind::denied)) found.state = State::unsearchable;
    return found;
  }
  if (status.status.type != EntryType::directory) return found;
  std::optional<HostPath> canonical = disk.canonicalPath(path);
  if (!canonical || disk.mayAccess(path, searchAccess)) {
    found.state = State::unsearchable;
    return found;
  }
  found.state = State::present;
  found.path = *canonical;
  return found;
}

}  // namespace ordeline
