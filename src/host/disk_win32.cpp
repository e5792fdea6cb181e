#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/disk.h"
#include "host/file_status_win32.h"
#include "host/file_table_win32.h"
#include "host/host_path_win32.h"
#include "host/wide_text_win32.h"
#include "host/win32_error.h"

namespace ordeline {

namespace {

HostError badFile() { return hostErrorOfWin32(ERROR_INVALID_HANDLE); }

HostError answerOf(BOOL done) { return done ? HostError{} : lastHostError(); }

// Gives an open file these attributes, its times as they are.
BOOL setAttributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO changed{};  // times of 0 stay as they are
  changed.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return ::SetFileInformationByHandle(handle, FileBasicInfo, &changed, sizeof changed);
}

// POSIX opens a directory for reading and only its reads fail; writing
// one is refused as a directory. Windows refuses both as access denied.
HostError openFailure(const HostPath& path, const HostError& error) {
  if (error.is(HostErrorKind::denied) && pathStatus(path, true).status.type == EntryType::directory) {
    return hostAnswerOf(HostErrorKind::isDirectory);
  }
  return error;
}

Opened openedFrom(Handle opened, bool directory, bool writable, HostPath path = HostPath()) {
  if (opened.error) return Opened{File{}, opened.error};
  return Opened{fileFor(OpenHandle{opened.handle, std::move(path), directory, writable}), {}};
}

Opened openForReading(const HostPath& path) {
  // Backup semantics: a directory opens too, and its status tells the
  // caller what it is, as on POSIX.
  Handle opened = openPath(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (opened.error) return Opened{File{}, opened.error};
  StatusAnswer status = statusOfHandle(opened.handle);
  return openedFrom(opened, !status.error && status.status.type == EntryType::directory, false);
}

// Where Windows says the handle is, or the path it was opened by.
HostPath placeOf(HANDLE handle, const HostPath& openedBy) {
  return finalPathOf(handle).value_or(normalPath(openedBy));
}

Opened openDirectoryWith(const HostPath& path, DWORD access, DWORD flags) {
  Handle opened = openPath(path, access, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags);
  if (opened.error) return Opened{File{}, opened.error};
  BY_HANDLE_FILE_INFORMATION info;
  HostError error;
  if (!::GetFileInformationByHandle(opened.handle, &info)) {
    error = lastHostError();
  } else if ((flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0 && isLinkTag(reparseTagOf(opened.handle, info.dwFileAttributes))) {
    // O_NOFOLLOW's answer.
    error = hostErrorOfWin32(ERROR_CANT_RESOLVE_FILENAME);
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = hostAnswerOf(HostErrorKind::notDirectory);
  }
  if (error) {
    ::CloseHandle(opened.handle);
    return Opened{File{}, error};
  }
  return openedFrom(opened, true, false, placeOf(opened.handle, path));
}

Opened openDirectory(const HostPath& path) {
  return openDirectoryWith(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, 0);
}

Opened openIn(File directory, const std::string& name, const WriteOpening& how) {
  std::optional<HostPath> path = changedPathIn(directory, name);
  if (!path) return Opened{File{}, badFile()};
  DWORD access = how.way == WriteOpening::Way::keeping ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
  // Emptied only once it is known to be no link, below.
  DWORD creation = how.createNew ? CREATE_NEW : OPEN_EXISTING;
  DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT;
  if (how.createNew && (how.permissions & 0222) == 0) flags |= FILE_ATTRIBUTE_READONLY;
  // DELETE only for a file made here, which may have to go again; asking it of
  // a file that is there would fail where another program holds it open.
  Handle opened = openPath(*path, how.createNew ? access | DELETE : access, creation, flags);
  if (opened.error) return Opened{File{}, openFailure(*path, opened.error)};
  BY_HANDLE_FILE_INFORMATION info;
  HostError error;
  if (!::GetFileInformationByHandle(opened.handle, &info)) {
    error = lastHostError();
  } else if (isLinkTag(reparseTagOf(opened.handle, info.dwFileAttributes))) {
    error = hostErrorOfWin32(ERROR_CANT_RESOLVE_FILENAME);
  } else if (!how.createNew && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    // Windows refuses it too, but not Wine run as root: the attribute is
    // the rule whoever runs the program.
    error = hostErrorOfWin32(ERROR_ACCESS_DENIED);
  } else if (!isNameIn(opened.handle, directory, name)) {
    if (how.createNew) removeMade(opened.handle);
    error = hostErrorOfWin32(ERROR_CANT_RESOLVE_FILENAME);
  } else if (how.way == WriteOpening::Way::emptying && !how.createNew && !::SetEndOfFile(opened.handle)) {
    error = lastHostError();
  }
  if (error) {
    ::CloseHandle(opened.handle);
    return Opened{File{}, error};
  }
  return openedFrom(opened, false, true);
}

ReadAnswer readFrom(HANDLE handle, char* into, std::size_t size, OVERLAPPED* at) {
  DWORD want = size > 0x7fffffff ? 0x7fffffff : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!::ReadFile(handle, into, want, &got, at)) {
    DWORD code = ::GetLastError();
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return ReadAnswer{0, {}};
    return ReadAnswer{0, hostErrorOfWin32(code)};
  }
  return ReadAnswer{got, {}};
}

ReadAnswer read(File file, char* into, std::size_t size) {
  std::optional<OpenHandle> entry = entryOf(file);
  if (!entry) return ReadAnswer{0, badFile()};
  if (entry->directory) return ReadAnswer{0, hostAnswerOf(HostErrorKind::isDirectory)};
  return readFrom(entry->handle, into, size, nullptr);
}

ReadAnswer readAt(File file, std::int64_t offset, char* into, std::size_t size) {
  std::optional<OpenHandle> entry = entryOf(file);
  if (!entry) return ReadAnswer{0, badFile()};
  if (entry->directory) return ReadAnswer{0, hostAnswerOf(HostErrorKind::isDirectory)};
  // A read at an offset moves a handle's position on Windows; pread's
  // leaves it where it was.
  LARGE_INTEGER zero{};
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(entry->handle, zero, &position, FILE_CURRENT)) return ReadAnswer{0, lastHostError()};
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  ReadAnswer answer = readFrom(entry->handle, into, size, &at);
  ::SetFilePointerEx(entry->handle, position, nullptr, FILE_BEGIN);
  return answer;
}

HostError write(File file, const char* bytes, std::size_t size) {
  HANDLE handle = handleOf(file);
  if (handle == INVALID_HANDLE_VALUE) return badFile();
  std::size_t done = 0;
  while (done < size) {
    std::size_t rest = size - done;
    DWORD want = rest > 0x40000000 ? 0x40000000 : static_cast<DWORD>(rest);
    DWORD written = 0;
    if (!::WriteFile(handle, bytes + done, want, &written, nullptr)) return lastHostError();
    // A write that takes nothing is a full disk that said nothing.
    if (written == 0) return hostErrorOfWin32(ERROR_DISK_FULL);
    done += written;
  }
  return {};
}

HostError seek(File file, std::int64_t offset) {
  HANDLE handle = handleOf(file);
  if (handle == INVALID_HANDLE_VALUE) return badFile();
  LARGE_INTEGER to;
  to.QuadPart = offset;
  return answerOf(::SetFilePointerEx(handle, to, nullptr, FILE_BEGIN));
}

HostError truncate(File file, std::int64_t size) {
  HANDLE handle = handleOf(file);
  if (handle == INVALID_HANDLE_VALUE) return badFile();
  // ftruncate leaves the position alone; SetEndOfFile cuts at it.
  LARGE_INTEGER zero{};
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) return lastHostError();
  LARGE_INTEGER end;
  end.QuadPart = size;
  HostError error = answerOf(::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN));
  if (!error) error = answerOf(::SetEndOfFile(handle));
  ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  return error;
}

HostError sync(File file) {
  std::optional<OpenHandle> entry = entryOf(file);
  if (!entry) return badFile();
  // Windows flushes only what a handle may write; a reading one has nothing.
  if (!entry->writable) return {};
  return answerOf(::FlushFileBuffers(entry->handle));
}

// Windows keeps a directory's entries with the change itself.
void syncDirectory(File) {}

HostError close(File file) {
  HANDLE handle = releaseFile(file);
  if (handle == INVALID_HANDLE_VALUE) return badFile();
  return answerOf(::CloseHandle(handle));
}

StatusAnswer statusOfOpen(File file) {
  HANDLE handle = handleOf(file);
  if (handle == INVALID_HANDLE_VALUE) return StatusAnswer{FileStatus{}, badFile()};
  return statusOfHandle(handle);
}

StatusAnswer status(const HostPath& path) { return pathStatus(path, true); }

StatusAnswer linkStatus(const HostPath& path) { return pathStatus(path, false); }

StatusAnswer statusIn(File directory, const std::string& name) {
  std::optional<HostPath> path = pathIn(directory, name);
  return path ? pathStatus(*path, true) : StatusAnswer{FileStatus{}, badFile()};
}

StatusAnswer linkStatusIn(File directory, const std::string& name) {
  std::optional<HostPath> path = pathIn(directory, name);
  return path ? pathStatus(*path, false) : StatusAnswer{FileStatus{}, badFile()};
}

HostError mayAccess(const HostPath& path, unsigned access) {
  StatusAnswer answer = pathStatus(path, true);
  if (answer.error) return answer.error;
  bool directory = answer.status.type == EntryType::directory;
  if ((access & writeAccess) != 0 && !directory && answer.status.permissions == 0444) {
    return hostAnswerOf(HostErrorKind::denied);
  }
  // What the file's access list allows, asked by opening it so.
  DWORD wanted = 0;
  if ((access & readAccess) != 0) wanted |= directory ? FILE_LIST_DIRECTORY : FILE_READ_DATA;
  if ((access & writeAccess) != 0) wanted |= directory ? FILE_ADD_FILE : FILE_WRITE_DATA;
  if ((access & searchAccess) != 0) wanted |= directory ? FILE_TRAVERSE : FILE_EXECUTE;
  if (wanted == 0) return {};
  Handle opened = openPath(path, wanted, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (opened.error) {
    // Held open by another program: the access list was not what refused it.
    return opened.error.code == ERROR_SHARING_VIOLATION ? HostError{} : opened.error;
  }
  ::CloseHandle(opened.handle);
  return {};
}

bool opensAsDirectory(const HostPath& path) {
  Opened opened = openDirectoryWith(path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES, 0);
  if (opened.error) return false;
  close(opened.file);
  return true;
}

HostError removeIn(File directory, const std::string& name) {
  std::optional<HostPath> path = changedPathIn(directory, name);
  if (!path) return badFile();
  std::optional<std::wstring> wide = widePath(*path);
  if (!wide) return hostErrorOfWin32(ERROR_NO_UNICODE_TRANSLATION);
  StatusAnswer answer = pathStatus(*path, false);
  if (answer.error) return answer.error;
  // A link to a directory is removed as a directory entry; a directory
  // itself is refused, as unlink refuses it.
  if (answer.status.type == EntryType::link) {
    DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return answerOf(::RemoveDirectoryW(wide->c_str()));
    }
  } else if (answer.status.type == EntryType::directory) {
    return hostAnswerOf(HostErrorKind::isDirectory);
  }
  // Windows keeps a read-only file from being deleted; POSIX asks only the
  // directory. The attribute comes back if the file stays.
  DWORD attributes = ::GetFileAttributesW(wide->c_str());
  bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) ::SetFileAttributesW(wide->c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  HostError error = answerOf(::DeleteFileW(wide->c_str()));
  if (error && readOnly) ::SetFileAttributesW(wide->c_str(), attributes);
  return error;
}

// The attributes a replaced file hands on to the one that replaces it.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Renames the open file to `to` in the open directory, as renameat does:
// into the directory itself, wherever its path now leads.
BOOL renameHandle(HANDLE file, HANDLE directory, const std::wstring& to) {
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = directory;
  rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, to.data(), to.size() * sizeof(wchar_t));
  return ::SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

HostError renameIn(File directory, const std::string& from, const std::string& to) {
  std::optional<HostPath> fromPath = changedPathIn(directory, from);
  std::optional<HostPath> toPath = changedPathIn(directory, to);
  std::optional<OpenHandle> dir = entryOf(directory);
  if (!fromPath || !toPath || !dir) return badFile();
  std::optional<std::wstring> toName = widePath(to);
  std::optional<std::wstring> toWide = widePath(*toPath);
  if (!toName || !toWide) return hostErrorOfWin32(ERROR_NO_UNICODE_TRANSLATION);
  Handle moving = openPath(*fromPath, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (moving.error) return moving.error;
  if (!isNameIn(moving.handle, directory, from)) {
    ::CloseHandle(moving.handle);
    return hostErrorOfWin32(ERROR_CANT_RESOLVE_FILENAME);
  }
  DWORD old = ::GetFileAttributesW(toWide->c_str());
  bool replacing = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                   (old & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  FILE_BASIC_INFO basic{};
  if (replacing && ::GetFileInformationByHandleEx(moving.handle, FileBasicInfo, &basic, sizeof basic)) {
    // The new file is what the old one was: hidden stays hidden, read-only
    // stays read-only.
    DWORD kept = (basic.FileAttributes & ~keptAttributes) | (old & keptAttributes);
    if (kept != basic.FileAttributes) setAttributes(moving.handle, kept);
  }
  // Windows refuses to replace a read-only file; POSIX asks only the
  // directory. The attribute comes back if the rename fails.
  bool readOnly = replacing && (old & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) ::SetFileAttributesW(toWide->c_str(), old & ~FILE_ATTRIBUTE_READONLY);
  HostError error = answerOf(renameHandle(moving.handle, dir->handle, *toName));
  ::CloseHandle(moving.handle);
  if (error.code == ERROR_INVALID_PARAMETER || error.is(HostErrorKind::unsupported)) {
    // A file system that renames by paths alone.
    std::optional<std::wstring> fromWide = widePath(*fromPath);
    error = answerOf(fromWide && ::MoveFileExW(fromWide->c_str(), toWide->c_str(),
                                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  }
  if (error && readOnly) ::SetFileAttributesW(toWide->c_str(), old);
  return error;
}

HostError linkIn(File directory, const std::string& from, const std::string& to) {
  std::optional<HostPath> fromPath = changedPathIn(directory, from);
  std::optional<HostPath> toPath = changedPathIn(directory, to);
  if (!fromPath || !toPath) return badFile();
  std::optional<std::wstring> fromWide = widePath(*fromPath);
  std::optional<std::wstring> toWide = widePath(*toPath);
  if (!fromWide || !toWide) return hostErrorOfWin32(ERROR_NO_UNICODE_TRANSLATION);
  return answerOf(::CreateHardLinkW(toWide->c_str(), fromWide->c_str(), nullptr));
}

HostError setPermissions(File file, std::uint32_t permissions) {
  HANDLE handle = handleOf(file);
  if (handle == INVALID_HANDLE_VALUE) return badFile();
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return lastHostError();
  if ((basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
  DWORD attributes = basic.FileAttributes;
  if ((permissions & 0222) == 0) {
    attributes |= FILE_ATTRIBUTE_READONLY;
  } else {
    attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  }
  if (attributes == basic.FileAttributes) return {};
  return answerOf(setAttributes(handle, attributes));
}

// Owners are POSIX only: a Windows file keeps the owner Windows gave it.
HostError setOwner(File, std::optional<std::uint32_t>, std::uint32_t) { return {}; }

HostError listDirectory(const HostPath& path, const ListedEntryVisitor& visit) {
  std::optional<std::wstring> pattern = widePath(joinedPath(path, "*"));
  if (!pattern) return hostErrorOfWin32(ERROR_NO_UNICODE_TRANSLATION);
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD code = ::GetLastError();
    // Not there, no directory, or an empty one (a drive's root has no "."
    // to find): told apart as POSIX tells them.
    StatusAnswer what = pathStatus(path, true);
    if (what.error) return what.error;
    if (what.status.type != EntryType::directory) return hostAnswerOf(HostErrorKind::notDirectory);
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return {};
    return hostErrorOfWin32(code);
  }
  HostError error;
  for (;;) {
    std::string name = utf8Text(found.cFileName);
    if (name != "." && name != "..") visit(ListedEntry{name, typeOfFound(found), 0});
    if (!::FindNextFileW(search, &found)) {
      DWORD code = ::GetLastError();
      if (code != ERROR_NO_MORE_FILES) error = hostErrorOfWin32(code);
      break;
    }
  }
  ::FindClose(search);
  return error;
}

std::uint64_t freeBytes(const HostPath& path) {
  std::optional<std::wstring> wide = widePath(path);
  ULARGE_INTEGER available;
  if (!wide || !::GetDiskFreeSpaceExW(wide->c_str(), &available, nullptr, nullptr)) return 0;
  return available.QuadPart;
}

// No account on Windows passes every check as root does on POSIX: an
// administrator meets the same access lists and read-only attributes, and
// the owner rule that follows from root is POSIX only.
bool privileged() { return false; }

// Windows has no creation mask.
std::uint32_t newFilePermissions() { return 0666; }

Opened reachDirectory(const HostPath& path) {
  return openDirectoryWith(path, FILE_TRAVERSE | FILE_READ_ATTRIBUTES, 0);
}

Opened reachDirectoryIn(File directory, const std::string& name) {
  std::optional<HostPath> path = pathIn(directory, name);
  if (!path) return Opened{File{}, badFile()};
  Opened opened = openDirectoryWith(*path, FILE_TRAVERSE | FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT);
  if (opened.error) return opened;
  if (!isNameIn(handleOf(opened.file), directory, name)) {
    close(opened.file);
    return Opened{File{}, hostErrorOfWin32(ERROR_CANT_RESOLVE_FILENAME)};
  }
  return opened;
}

// Windows has no call that keeps a resolution beneath a directory: the
// board walk goes name by name.
Opened reachBeneath(File, const std::string&) {
  return Opened{File{}, hostErrorOfWin32(ERROR_NOT_SUPPORTED)};
}

std::optional<std::string> linkText(File directory, const std::string& name) {
  std::optional<HostPath> path = pathIn(directory, name);
  if (!path) return std::nullopt;
  return linkTargetOf(*path);
}

Opened duplicate(File file) {
  std::optional<OpenHandle> entry = entryOf(file);
  if (!entry) return Opened{File{}, badFile()};
  HANDLE copy = INVALID_HANDLE_VALUE;
  HANDLE process = ::GetCurrentProcess();
  if (!::DuplicateHandle(process, entry->handle, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return Opened{File{}, lastHostError()};
  }
  entry->handle = copy;
  return Opened{fileFor(std::move(*entry)), {}};
}

std::optional<HostPath> canonicalPath(const HostPath& path) { return finalPathOfPath(path); }

}  // namespace

Disk hostDisk() {
  Disk disk;
  disk.openForReading = openForReading;
  // Windows has no pipe in the file system to wait on.
  disk.openWaitingForReading = openForReading;
  disk.openDirectory = openDirectory;
  disk.openIn = openIn;
  disk.read = read;
  disk.readAt = readAt;
  disk.write = write;
  disk.seek = seek;
  disk.truncate = truncate;
  disk.sync = sync;
  disk.syncDirectory = syncDirectory;
  disk.close = close;
  disk.statusOfOpen = statusOfOpen;
  disk.status = status;
  disk.linkStatus = linkStatus;
  disk.statusIn = statusIn;
  disk.linkStatusIn = linkStatusIn;
  disk.mayAccess = mayAccess;
  disk.opensAsDirectory = opensAsDirectory;
  disk.removeIn = removeIn;
  disk.renameIn = renameIn;
  disk.linkIn = linkIn;
  disk.setPermissions = setPermissions;
  disk.setOwner = setOwner;
  disk.listDirectory = listDirectory;
  disk.freeBytes = freeBytes;
  disk.privileged = privileged;
  disk.newFilePermissions = newFilePermissions;
  disk.reachDirectory = reachDirectory;
  disk.reachDirectoryIn = reachDirectoryIn;
  disk.reachBeneath = reachBeneath;
  disk.linkText = linkText;
  disk.duplicate = duplicate;
  disk.canonicalPath = canonicalPath;
  return disk;
}

}  // namespace ordeline
