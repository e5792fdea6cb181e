#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "host/disk.h"
#include "host/host_path_win32.h"
#include "host/wide_text_win32.h"
#include "host/win32_error.h"

namespace ordeline {

namespace {

// What a File number stands for.
struct OpenHandle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  HostPath path;           // where Windows says it is, for the calls on names in a directory
  bool directory = false;  // reads answer "is a directory", as on POSIX
  bool writable = false;
};

// The File numbers of the whole process, as a POSIX host's descriptors
// are: a File opened through one hostDisk() is good for another, and the
// gathering's helper threads open and close files beside the run's.
struct HandleTable {
  std::mutex lock;
  std::vector<OpenHandle> slots;
  std::vector<int> unused;
};

HandleTable& handleTable() {
  static HandleTable table;
  return table;
}

File fileFor(OpenHandle opened) {
  HandleTable& table = handleTable();
  std::lock_guard<std::mutex> guard(table.lock);
  if (!table.unused.empty()) {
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
  return entry;
}

HANDLE handleOf(File file) {
  std::optional<OpenHandle> entry = entryOf(file);
  return entry ? entry->handle : INVALID_HANDLE_VALUE;
}

HostError badFile() { return hostErrorOfWin32(ERROR_INVALID_HANDLE); }

HostError answerOf(BOOL done) { return done ? HostError{} : lastHostError(); }

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Handle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  HostError error;
};

Handle openPath(const HostPath& path, DWORD access, DWORD creation, DWORD flags) {
  std::optional<std::wstring> wide = widePath(path);
  if (!wide) return Handle{INVALID_HANDLE_VALUE, hostErrorOfWin32(ERROR_NO_UNICODE_TRANSLATION)};
  HANDLE handle = ::CreateFileW(wide->c_str(), access, shareAll, nullptr, creation, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Handle{handle, lastHostError()};
  return Handle{handle, {}};
}

// The path of a name in an open directory.
std::optional<HostPath> pathIn(File directory, const std::string& name) {
  std::optional<OpenHandle> entry = entryOf(directory);
  if (!entry) return std::nullopt;
  return joinedPath(entry->path, name);
}

// Symbolic links and junctions are the links; other reparse points (a
// cloud file's, say) are the files they stand for.
bool isLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

DWORD reparseTagOf(HANDLE handle, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return 0;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return 0;
  return tag.ReparseTag;
}

// 100-nanosecond steps from 1601 to 1970.
constexpr std::int64_t unixEpochInFileTime = 116444736000000000;

void setModified(FileStatus& status, FILETIME time) {
  std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) -
      unixEpochInFileTime;
  std::int64_t seconds = ticks / 10000000;
  std::int64_t rest = ticks % 10000000;
  if (rest < 0) {
    rest += 10000000;
    --seconds;
  }
  status.modifiedSeconds = seconds;
  status.modifiedNanoseconds = rest * 100;
}

// The read-only attribute stands for the write bits: DOS's own rule.
std::uint32_t permissionsOf(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0777;
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
}

EntryType typeOf(DWORD attributes, DWORD tag) {
  if (isLinkTag(tag)) return EntryType::link;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryType::directory : EntryType::regular;
}

StatusAnswer statusOfHandle(HANDLE handle) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return StatusAnswer{FileStatus{}, {}};
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return StatusAnswer{FileStatus{}, lastHostError()};
  FileStatus status;
  status.type = typeOf(info.dwFileAttributes, reparseTagOf(handle, info.dwFileAttributes));
  status.permissions = permissionsOf(info.dwFileAttributes);
  status.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  status.device = info.dwVolumeSerialNumber;
  status.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  status.links = info.nNumberOfLinks;
  setModified(status, info.ftLastWriteTime);
  return StatusAnswer{status, {}};
}

// A file that cannot be opened even for its attributes (a system file held
// by Windows) is still described by its directory entry.
StatusAnswer statusOfEntry(const HostPath& path, bool followLinks, const HostError& openError) {
  std::optional<std::wstring> wide = widePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!wide || !::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
    return StatusAnswer{FileStatus{}, openError};
  }
  FileStatus status;
  bool link = !followLinks && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  status.type = link ? EntryType::link : typeOf(data.dwFileAttributes, 0);
  status.permissions = permissionsOf(data.dwFileAttributes);
  status.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  status.links = 1;
  setModified(status, data.ftLastWriteTime);
  return StatusAnswer{status, {}};
}

// Names as Windows compares them.
bool sameName(std::string_view one, std::string_view other) {
  std::optional<std::wstring> first = widePath(one);
  std::optional<std::wstring> second = widePath(other);
  return first && second &&
         ::CompareStringOrdinal(first->data(), static_cast<int>(first->size()), second->data(),
                                static_cast<int>(second->size()), TRUE) == CSTR_EQUAL;
}

std::optional<HostPath> finalPathOfPath(const HostPath& path) {
  Handle opened = openPath(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (opened.error) return std::nullopt;
  std::optional<HostPath> place = finalPathOf(opened.handle);
  ::CloseHandle(opened.handle);
  return place;
}

// Wine shows a POSIX link as a reparse point without a tag, which opens as
// its target even when asked not to: a link all the same, known by where
// it leads.
bool leadsElsewhere(HANDLE handle, const HostPath& path) {
  std::optional<std::wstring> wide = widePath(path);
  DWORD attributes = wide ? ::GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  std::optional<HostPath> place = finalPathOf(handle);
  std::optional<HostPath> parent = finalPathOfPath(parentPath(path).empty() ? HostPath(".") : parentPath(path));
  return place && parent && (parentPath(*place) != *parent || !sameName(lastName(*place), lastName(path)));
}

StatusAnswer pathStatus(const HostPath& path, bool followLinks) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  Handle opened = openPath(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, flags);
  if (opened.error) {
    if (opened.error.is(HostErrorKind::denied)) return statusOfEntry(path, followLinks, opened.error);
    return StatusAnswer{FileStatus{}, opened.error};
  }
  StatusAnswer answer = statusOfHandle(opened.handle);
  if (!followLinks && !answer.error && answer.status.type != EntryType::link && leadsElsewhere(opened.handle, path)) {
    answer.status.type = EntryType::link;
  }
  ::CloseHandle(opened.handle);
  return answer;
}

// Attributes of what a path names, links followed; nothing when it is not there.
std::optional<DWORD> attributesOf(const HostPath& path) {
  StatusAnswer answer = pathStatus(path, true);
  if (answer.error) return std::nullopt;
  DWORD attributes = answer.status.type == EntryType::directory ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (answer.status.permissions == 0444) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

// POSIX opens a directory for reading and only its reads fail; writing
// one is refused as a directory. Windows refuses both as access denied.
HostError openFailure(const HostPath& path, const HostError& error) {
  if (error.is(HostErrorKind::denied)) {
    std::optional<DWORD> attributes = attributesOf(path);
    if (attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return hostAnswerOf(HostErrorKind::isDirectory);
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

// Whether the handle is `name` in the directory itself, by where Windows
// says both are. A directory of the path swapped for a link since the
// directory was opened would lead elsewhere, and so does a link that
// Windows follows although it was asked not to (Wine's view of a POSIX
// link: a reparse point without a tag).
bool isNameIn(HANDLE handle, File directory, const std::string& name) {
  std::optional<HostPath> place = finalPathOf(handle);
  std::optional<OpenHandle> dir = entryOf(directory);
  if (!place || !dir) return false;
  std::optional<HostPath> dirPlace = finalPathOf(dir->handle);
  return dirPlace && parentPath(*place) == *dirPlace && sameName(lastName(*place), name);
}

// A file just made where it must not be: gone again before its handle closes.
void removeMade(HANDLE handle) {
  FILE_DISPOSITION_INFO gone{TRUE};
  ::SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone);
}

Opened openIn(File directory, const std::string& name, const WriteOpening& how) {
  std::optional<HostPath> path = pathIn(directory, name);
  if (!path) return Opened{File{}, badFile()};
  DWORD access = how.way == WriteOpening::Way::keeping ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
  // Emptied only once it is known to be no link, below.
  DWORD creation = how.createNew ? CREATE_NEW : OPEN_EXISTING;
  DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT;
  if (how.createNew && (how.permissions & 0222) == 0) flags |= FILE_ATTRIBUTE_READONLY;
  Handle opened = openPath(*path, access | DELETE, creation, flags);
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
  HandleTable& table = handleTable();
  HANDLE handle = INVALID_HANDLE_VALUE;
  {
    std::lock_guard<std::mutex> guard(table.lock);
    if (file.handle < 0 || static_cast<std::size_t>(file.handle) >= table.slots.size()) return badFile();
    OpenHandle& entry = table.slots[static_cast<std::size_t>(file.handle)];
    handle = std::exchange(entry.handle, INVALID_HANDLE_VALUE);
    if (handle == INVALID_HANDLE_VALUE) return badFile();
    entry.path.clear();
    table.unused.push_back(file.handle);
  }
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
  std::optional<HostPath> path = pathIn(directory, name);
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
  return answerOf(::DeleteFileW(wide->c_str()));
}

// The attributes a replaced file hands on to the one that replaces it.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

HostError renameIn(File directory, const std::string& from, const std::string& to) {
  std::optional<HostPath> fromPath = pathIn(directory, from);
  std::optional<HostPath> toPath = pathIn(directory, to);
  if (!fromPath || !toPath) return badFile();
  std::optional<std::wstring> fromWide = widePath(*fromPath);
  std::optional<std::wstring> toWide = widePath(*toPath);
  if (!fromWide || !toWide) return hostErrorOfWin32(ERROR_NO_UNICODE_TRANSLATION);
  DWORD old = ::GetFileAttributesW(toWide->c_str());
  bool replacing = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                   (old & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  DWORD moved = ::GetFileAttributesW(fromWide->c_str());
  if (replacing && moved != INVALID_FILE_ATTRIBUTES) {
    // The new file is what the old one was: hidden stays hidden, read-only
    // stays read-only.
    DWORD kept = (moved & ~keptAttributes) | (old & keptAttributes);
    if (kept != moved) ::SetFileAttributesW(fromWide->c_str(), kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept);
  }
  // Windows refuses to replace a read-only file; POSIX asks only the
  // directory. The attribute comes back if the rename fails.
  bool readOnly = replacing && (old & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) ::SetFileAttributesW(toWide->c_str(), old & ~FILE_ATTRIBUTE_READONLY);
  if (!::MoveFileExW(fromWide->c_str(), toWide->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    HostError error = lastHostError();
    if (readOnly) ::SetFileAttributesW(toWide->c_str(), old);
    return error;
  }
  return {};
}

HostError linkIn(File directory, const std::string& from, const std::string& to) {
  std::optional<HostPath> fromPath = pathIn(directory, from);
  std::optional<HostPath> toPath = pathIn(directory, to);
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
  FILE_BASIC_INFO changed{};  // times of 0 stay as they are
  changed.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return answerOf(::SetFileInformationByHandle(handle, FileBasicInfo, &changed, sizeof changed));
}

// Owners are POSIX only: a Windows file keeps the owner Windows gave it.
HostError setOwner(File, std::optional<std::uint32_t>, std::uint32_t) { return {}; }

EntryType typeOfFound(const WIN32_FIND_DATAW& found) {
  DWORD tag = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? found.dwReserved0 : 0;
  return typeOf(found.dwFileAttributes, tag);
}

HostError listDirectory(const HostPath& path, const ListedEntryVisitor& visit) {
  std::optional<std::wstring> pattern = widePath(joinedPath(path, "*"));
  if (!pattern) return hostErrorOfWin32(ERROR_NO_UNICODE_TRANSLATION);
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD code = ::GetLastError();
    // An empty directory (a drive's root has no "." to find).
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

// The layout of FSCTL_GET_REPARSE_POINT's answer for the two link tags,
// which the cross compiler's user-mode headers lack.
struct LinkReparseData {
  DWORD tag;
  WORD dataLength;
  WORD reserved;
  WORD substituteOffset;
  WORD substituteLength;
  WORD printOffset;
  WORD printLength;
};

std::optional<std::string> linkText(File directory, const std::string& name) {
  std::optional<HostPath> path = pathIn(directory, name);
  if (!path) return std::nullopt;
  Handle opened = openPath(*path, FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (opened.error) return std::nullopt;
  std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  BOOL asked = ::DeviceIoControl(opened.handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                 static_cast<DWORD>(buffer.size()), &got, nullptr);
  if (!asked || got < sizeof(LinkReparseData)) {
    // No text to read (Wine's POSIX link): where it leads stands for it.
    std::optional<HostPath> target = leadsElsewhere(opened.handle, *path) ? finalPathOfPath(*path) : std::nullopt;
    ::CloseHandle(opened.handle);
    return target;
  }
  ::CloseHandle(opened.handle);
  LinkReparseData data;
  std::memcpy(&data, buffer.data(), sizeof data);
  if (!isLinkTag(data.tag)) return std::nullopt;
  // A symbolic link's names follow a flags word that a junction lacks.
  std::size_t names = sizeof data + (data.tag == IO_REPARSE_TAG_SYMLINK ? sizeof(ULONG) : 0);
  auto text = [&](WORD offset, WORD length) -> std::optional<std::wstring> {
    if (names + offset + length > got) return std::nullopt;
    std::wstring wide(length / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), buffer.data() + names + offset, wide.size() * sizeof(wchar_t));
    return wide;
  };
  std::optional<std::wstring> target = text(data.printOffset, data.printLength);
  if (!target || target->empty()) {
    // The name Windows itself follows, "\??\C:\x" for a junction.
    target = text(data.substituteOffset, data.substituteLength);
    if (!target) return std::nullopt;
    if (target->starts_with(L"\\??\\")) target->erase(0, 4);
  }
  if (target->empty()) return std::nullopt;
  return pathOfFinalName(*target);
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
