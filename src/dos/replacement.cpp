#include "dos/replacement.h"

#include <cstdint>
#include <string>
#include <utility>

#include "dos/file_owner.h"
#include "dos/file_rules.h"
#include "host/disk.h"
#include "host/host_error.h"
#include "text/failure.h"

namespace ordeline {

namespace {

// A replacement's temporary file is its file's name between these.
constexpr std::string_view replacementLead = ".";
constexpr std::string_view replacementTail = ".ordeline";

}  // namespace

TextFile openReplacement(DosPaths& paths, std::string_view dosPath) {
  std::string what = "cannot open " + std::string(dosPath) + ": ";
  HostPath host = hostPathOf(paths, dosPath, true, "cannot open");
  // A link stays a link: its target, as found in the board, is the file
  // that gets replaced.
  BoardPlace place = placeForChange(paths, host, true, what);
  const FileStatus& status = place.status;
  if (!place.statError) {
    if (status.type != EntryType::regular) throw notAFile(what, status);
    if (isReadOnly(status)) throw readOnlyFile(what);
  } else if (!place.statError.is(HostErrorKind::missing)) {
    throw hostFailure(what, place.statError);
  }
  HostPath target = joinedPath(place.directory.path(), place.name);
  // The leading point makes the name invisible to DOS programs; the same
  // directory makes the rename a plain swap on one file system. The name is
  // the same every time, so a rewrite that was killed leaves nothing that
  // the next rewrite of the list does not clear away.
  std::string temporaryName = std::string(replacementLead) + place.name + std::string(replacementTail);
  HostPath temporary = joinedPath(parentPath(target), temporaryName);
  Disk& disk = paths.disk();
  File directory = place.directory.file();
  // One left by a killed rewrite is in the directory cache, which the
  // lookup of the list has just read: only then is there one to clear.
  if (!paths.isKnownMissing(temporary)) {
    HostError removed = disk.removeIn(directory, temporaryName);
    if (removed && !removed.is(HostErrorKind::missing)) throw hostFailure(what, removed);
  }
  const WriteOpening fresh{WriteOpening::Way::writeOnly, true, 0600};
  Opened opened = disk.openIn(directory, temporaryName, fresh);
  if (opened.error.is(HostErrorKind::exists) && !disk.removeIn(directory, temporaryName)) {
    // Made behind the program's back since the directory was read.
    opened = disk.openIn(directory, temporaryName, fresh);
  }
  if (opened.error) throw hostFailure(what, opened.error);

  TextFile file;
  file.handle = opened.file;
  file.writing = true;
  file.paths = &paths;
  file.host = host;
  file.dosPath = std::string(dosPath);
  file.temporary = temporary;
  file.target = target;
  file.directory = std::move(place.directory);
  paths.noteOpened(host);
  return file;
}

namespace {

// The last look at a replaced file before the rename: the board may have
// written it while the new text was flushed.
bool changedSince(TextFile& file, DosPaths& paths, const std::optional<FileStamp>& unchangedFrom) {
  return unchangedFrom && fileStamp(paths.disk(), file.hostPath()) != unchangedFrom;
}

}  // namespace

Replacement commitReplacement(TextFile& file, const std::optional<FileStamp>& unchangedFrom) {
  if (!file.isOpen()) throw Failure(notOpen("cannot write"));
  if (file.temporary.empty()) {
    closeFile(file);
    return Replacement::made;
  }
  std::string what = "cannot write " + file.dosPath + ": ";
  Disk& disk = file.paths->disk();
  try {
    flushFile(file);
    File directory = file.directory.file();
    std::string targetName = std::string(lastName(file.target));
    std::uint32_t mode;
    StatusAnswer old = disk.linkStatusIn(directory, targetName);
    if (!old.error && old.status.type != EntryType::link) {
      // The board's own programs must still be able to write the file after
      // a run as root. Without root only the group may be kept, if at all.
      giveOwner(disk, file.handle, old.status.user, old.status.group);
      mode = old.status.permissions;
    } else {
      mode = disk.newFilePermissions();
      giveDirectoryOwner(disk, file.handle, directory);
    }
    if (HostError error = disk.setPermissions(file.handle, mode)) throw hostFailure(what, error);
    if (HostError error = disk.sync(file.handle)) throw hostFailure(what, error);
    File written = std::exchange(file.handle, File{});
    if (HostError error = disk.close(written)) throw hostFailure(what, error);
    // A moment stays between this look and the rename: it is as short as
    // the program can make it.
    if (changedSince(file, *file.paths, unchangedFrom)) {
      discardReplacement(file);
      return Replacement::fileChanged;
    }
    // Within the directory found: a link swapped in for it since leads nowhere.
    if (HostError error = disk.renameIn(directory, std::string(lastName(file.temporary)), targetName)) {
      throw hostFailure(what, error);
    }
  } catch (...) {
    discardReplacement(file);
    throw;
  }
  // Make the rename itself last; the data is already safe either way.
  disk.syncDirectory(file.directory.file());
  file.directory = BoardDirectory();
  DosPaths* paths = std::exchange(file.paths, nullptr);
  paths->noteClosed(file.host);
  paths->noteCreated(file.host);
  paths->noteRemoved(file.temporary);
  file.temporary.clear();
  file.buffer.clear();
  return Replacement::made;
}

bool isReplacementName(std::string_view hostName) {
  return hostName.size() > replacementLead.size() + replacementTail.size() && hostName.starts_with(replacementLead) &&
         hostName.ends_with(replacementTail);
}

void discardReplacement(TextFile& file) noexcept {
  if (file.handle.isOpen()) file.paths->disk().close(std::exchange(file.handle, File{}));
  try {
    if (!file.temporary.empty() && file.directory.isOpen() && file.paths != nullptr) {
      file.paths->disk().removeIn(file.directory.file(), std::string(lastName(file.temporary)));
      if (file.paths != nullptr) file.paths->noteRemoved(file.temporary);
    }
    if (file.paths != nullptr) file.paths->noteClosed(file.host);
  } catch (...) {
    // Only the cache's bookkeeping can throw (allocation); the file is gone.
  }
  file.paths = nullptr;
  file.temporary.clear();
  file.directory = BoardDirectory();
  file.buffer.clear();
}

}  // namespace ordeline
