#include "file_writing.h"

#include <random>
#include <string>

#include "text/failure.h"

namespace ordeline {

namespace {

std::string systemError(std::string_view what, const HostPath& file, const HostError& error) {
  std::string text(what);
  text.append(" ").append(file).append(": ").append(hostMessage(error));
  return text;
}

// The permission bits of the file it replaces, or of a new file.
std::uint32_t modeFor(Disk& disk, const HostPath& target) {
  StatusAnswer old = disk.status(target);
  return old.error ? disk.newFilePermissions() : old.status.permissions;
}

struct Temporary {
  Opened opened;
  std::string name;
};

// A hidden name beside `name` with a random tail, made afresh: another
// writer's temporary file, or one left by a crash, is never taken over.
Temporary createTemporary(Disk& disk, File directory, std::string_view name) {
  constexpr std::string_view tailLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device source;
  WriteOpening fresh;
  fresh.way = WriteOpening::Way::writeOnly;
  fresh.createNew = true;
  fresh.permissions = 0600;
  Temporary made;
  for (int attempt = 0; attempt < 100; ++attempt) {
    made.name.assign(1, '.');
    made.name.append(name).push_back('.');
    for (int i = 0; i < 6; ++i) made.name += tailLetters[source() % tailLetters.size()];
    made.opened = disk.openIn(directory, made.name, fresh);
    if (!made.opened.error.is(HostErrorKind::exists)) break;
  }
  return made;
}

}  // namespace

bool writeHostFile(Disk& disk, const HostPath& target, std::string_view bytes, bool replace) {
  HostPath dir = parentPath(target).empty() ? HostPath(".") : parentPath(target);
  const std::string name(lastName(target));
  // Opened for reading, so that the rename can be flushed through it; a
  // directory that may be written but not read is only reached.
  Opened directory = disk.openDirectory(dir);
  bool flushable = !directory.error;
  if (directory.error.is(HostErrorKind::denied)) directory = disk.reachDirectory(dir);
  if (directory.error) throw Failure(systemError("cannot write a temporary file in", dir, directory.error));
  // A name that ends in the separator names that directory, which no file
  // replaces: the host refuses the rename so.
  if (name.empty()) {
    disk.close(directory.file);
    throw Failure(systemError("cannot write", target, hostAnswerOf(HostErrorKind::notDirectory)));
  }
  Temporary temporary = createTemporary(disk, directory.file, name);
  if (temporary.opened.error) {
    disk.close(directory.file);
    throw Failure(systemError("cannot write a temporary file in", dir, temporary.opened.error));
  }
  const HostPath temporaryPath = joinedPath(dir, temporary.name);
  File file = temporary.opened.file;
  try {
    if (HostError error = disk.setPermissions(file, modeFor(disk, target))) {
      throw Failure(systemError("cannot set the permissions of", temporaryPath, error));
    }
    if (HostError error = disk.write(file, bytes.data(), bytes.size())) {
      throw Failure(systemError("cannot write", temporaryPath, error));
    }
    if (HostError error = disk.sync(file)) throw Failure(systemError("cannot write", temporaryPath, error));
    HostError closed = disk.close(file);
    file = File{};
    if (closed) throw Failure(systemError("cannot write", temporaryPath, closed));
    if (replace) {
      if (HostError error = disk.renameIn(directory.file, temporary.name, name)) {
        throw Failure(systemError("cannot write", target, error));
      }
    } else {
      HostError error = disk.linkIn(directory.file, temporary.name, name);
      if (error && !error.is(HostErrorKind::exists)) throw Failure(systemError("cannot write", target, error));
      disk.removeIn(directory.file, temporary.name);
      if (error) {
        disk.close(directory.file);
        return false;
      }
    }
  } catch (const Failure&) {
    if (file.isOpen()) disk.close(file);
    disk.removeIn(directory.file, temporary.name);
    disk.close(directory.file);
    throw;
  }
  // The rename itself, to the disk; a failure here loses nothing written.
  if (flushable) disk.sync(directory.file);
  disk.close(directory.file);
  return true;
}

bool hostNameTaken(Disk& disk, const HostPath& path) { return !disk.linkStatus(path).error; }

}  // namespace ordeline
