#include "dos/file_rules.h"

#include <optional>

#include "dos/file_owner.h"
#include "host/host_error.h"

namespace ordeline {

namespace {

// A link whose target is missing: creating through it would make a file
// wherever the link's maker chose.
constexpr std::string_view danglingLink = "it is a link to a file that is not there";

void closeQuietly(Disk& disk, File file) {
  if (file.isOpen()) disk.close(file);
}

}  // namespace

Failure notAFile(const std::string& what, const FileStatus& status) {
  std::string reason = status.type == EntryType::directory ? "is a directory" : "is not a regular file";
  return Failure(what + reason, Failure::Kind::notAFile, reason);
}

Failure readOnlyFile(const std::string& what) {
  return Failure(what + "the file is read-only", Failure::Kind::readOnly, "the file is read-only");
}

std::string notOpen(std::string_view verb) { return std::string(verb) + ": the file is not open"; }

BoardPlace placeForChange(DosPaths& paths, const HostPath& host, bool followLastLink, const std::string& what) {
  BoardPlace place = placeInBoard(paths.board(), host, followLastLink);
  if (place.outside) throw LeadsOutside(what + "leads outside the board");
  if (place.error) throw hostFailure(what, place.error);
  if (followLastLink && place.throughLink && place.statError.is(HostErrorKind::missing)) {
    throw Failure(what + std::string(danglingLink), Failure::Kind::notFound, std::string(danglingLink));
  }
  return place;
}

bool isReadOnly(const FileStatus& status) { return (status.permissions & 0222) == 0; }

HostPath hostPathOf(DosPaths& paths, std::string_view dosPath, bool forCreating, std::string_view verb) {
  try {
    return forCreating ? paths.findForCreating(dosPath) : paths.findExisting(dosPath);
  } catch (const Failure& failure) {
    throw Failure(std::string(verb) + " " + failure.what(), failure.kind, failure.reason);
  }
}

HostFile openHost(DosPaths& paths, std::string_view dosPath, OpenWay way, std::string_view verb) {
  std::string what = std::string(verb) + " " + std::string(dosPath) + ": ";
  HostFile file;
  file.hostPath = hostPathOf(paths, dosPath, way != OpenWay::reading, verb);

  Disk& disk = paths.disk();
  bool created = false;
  if (way == OpenWay::reading) {
    // A pipe never holds the opening up; it is refused below.
    Opened opened = disk.openForReading(file.hostPath);
    file.file = opened.file;
    if (opened.error) {
      // A socket, say, fails to open at all: named for what it is.
      StatusAnswer status = disk.status(file.hostPath);
      if (!status.error && status.status.type != EntryType::regular) throw notAFile(what, status.status);
      throw hostFailure(what, opened.error);
    }
  } else {
    // Checked before opening, which would truncate a read-only file or
    // create through a name that is not a regular file.
    BoardPlace place = placeForChange(paths, file.hostPath, true, what);
    FileStatus status = place.status;
    if (!place.statError) {
      if (status.type != EntryType::regular) throw notAFile(what, status);
      if (isReadOnly(status)) throw readOnlyFile(what);
    } else if (!place.statError.is(HostErrorKind::missing)) {
      throw hostFailure(what, place.statError);
    }

    // Opened in the directory found, never through a link: the place is
    // where links led already.
    bool creating = place.statError.is(HostErrorKind::missing);
    auto openPlace = [&](WriteOpening::Way openWay) {
      Opened opened = disk.openIn(place.directory.file(), place.name, WriteOpening{openWay, creating});
      if (opened.error.is(HostErrorKind::exists) && creating) {
        // Made by someone else since the look: opened as it now is.
        creating = false;
        opened = disk.openIn(place.directory.file(), place.name, WriteOpening{openWay, false});
      } else if (opened.error.is(HostErrorKind::missing) && !creating) {
        // Removed since the look (by the run itself, on a disk that keeps
        // its changes apart): made afresh.
        creating = true;
        opened = disk.openIn(place.directory.file(), place.name, WriteOpening{openWay, true});
      }
      return opened;
    };
    Opened opened = openPlace(way == OpenWay::writing ? WriteOpening::Way::emptying : WriteOpening::Way::keeping);
    file.readable = way != OpenWay::writing;
    if (opened.error && way == OpenWay::appending && opened.error.is(HostErrorKind::denied)) {
      // Write permission without read permission: append at the end.
      opened = openPlace(WriteOpening::Way::writeOnly);
      file.readable = false;
    }
    if (opened.error) throw hostFailure(what, opened.error);
    file.file = opened.file;
    created = creating;
    if (created) giveDirectoryOwner(disk, file.file, place.directory.file());
  }

  StatusAnswer opened = disk.statusOfOpen(file.file);
  if (opened.error) {
    closeQuietly(disk, file.file);
    throw hostFailure(what, opened.error);
  }
  if (opened.status.type != EntryType::regular) {
    closeQuietly(disk, file.file);
    throw notAFile(what, opened.status);
  }
  if (way != OpenWay::reading && !created && isReadOnly(opened.status)) {
    closeQuietly(disk, file.file);
    throw readOnlyFile(what);
  }
  file.size = opened.status.size;
  return file;
}

namespace {

// What the directory cache found, checked as opening for reading would.
bool wouldOpen(DosPaths& paths, const FoundEntry& found) {
  DosPaths::EntryKind kind = found.kind;
  if (kind == DosPaths::EntryKind::unknown) {
    StatusAnswer status = paths.disk().status(*found.hostPath);
    if (status.error) return false;
    kind = status.status.type == EntryType::regular ? DosPaths::EntryKind::file : DosPaths::EntryKind::other;
  }
  if (kind != DosPaths::EntryKind::file) return false;
  // Root reads any file; anyone else as the permission bits allow.
  return paths.privileged() || !paths.disk().mayAccess(*found.hostPath, readAccess);
}

}  // namespace

bool opensForReading(DosPaths& paths, std::string_view dosPath) {
  // Root reads any file: then the host path is only needed to ask the host.
  if (paths.privileged()) {
    std::optional<FoundEntry> found = paths.findKind(dosPath);
    return found && wouldOpen(paths, *found);
  }
  FoundEntry found;
  found.hostPath = paths.findEntry(dosPath, found.kind);
  return found.hostPath && wouldOpen(paths, found);
}

bool opensForReading(DosPaths& paths, std::string_view directory, std::string_view name) {
  if (paths.privileged()) {
    std::optional<FoundEntry> found = paths.findKindIn(directory, name);
    return found && wouldOpen(paths, *found);
  }
  FoundEntry found;
  found.hostPath = paths.findEntryIn(directory, name, found.kind);
  return found.hostPath && wouldOpen(paths, found);
}

bool opensAsDirectory(DosPaths& paths, std::string_view dosPath) {
  HostPath host;
  try {
    host = paths.findExisting(dosPath);
  } catch (const Failure&) {
    return false;
  }
  return paths.disk().opensAsDirectory(host);
}

void deleteFile(DosPaths& paths, std::string_view dosPath) {
  std::string what = "cannot delete " + std::string(dosPath) + ": ";
  HostPath host = hostPathOf(paths, dosPath, false, "cannot delete");
  StatusAnswer answer = paths.disk().status(host);
  if (answer.error) throw hostFailure(what, answer.error);
  const FileStatus& status = answer.status;
  if (status.type != EntryType::regular) throw notAFile(what, status);
  if (paths.isOpen(host)) throw Failure(what + "the file is open");
  if (isReadOnly(status)) throw readOnlyFile(what);
  // The name itself goes, a link as a link; but a link that leads out of
  // the board is someone's arrangement with a file that is not the board's.
  BoardPlace place = placeForChange(paths, host, false, what);
  if (!place.statError && place.status.type == EntryType::link) placeForChange(paths, host, true, what);
  if (HostError error = paths.disk().removeIn(place.directory.file(), place.name)) throw hostFailure(what, error);
  paths.noteRemoved(host);
}

}  // namespace ordeline
