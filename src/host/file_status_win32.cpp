/*
 * Answers questions about files by asking Win32 and putting the result in the program's own
 * status, error and path types. Path questions mostly go through openPath with attribute access
 * alone, then ask the handle and close it again. Whether something is a link is settled first by
 * its reparse tag and then, where the tag says no, by leadsElsewhere, which compares where the
 * handle lies with the place the path spells. No state is kept between calls.
 */
#include "host/file_status_win32.h"

#include <winioctl.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/host_path_win32.h"
#include "host/win32_error.h"
#include "host/windows_time_win32.h"

namespace ordeline {

namespace {

// Windows answers "path not found" both for a directory that is not there
// and for a file where a directory should be; POSIX tells them apart.
HostError pathNotFound(const HostPath& path) {
  // The nearest ancestor that exists decides. For a\b\c, a file at a\b gives notDirectory; if a\b
  // is missing and a is a directory, the answer stays "path not found".
  for (HostPath above = parentPath(path); !above.empty(); above = parentPath(above)) {
    std::optional<std::wstring> wide = widePath(above);
    DWORD attributes = wide ? ::GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? hostErrorOfWin32(ERROR_PATH_NOT_FOUND)
                                                          : hostAnswerOf(HostErrorKind::notDirectory);
    }
    // A root has nothing above it to ask, so the walk ends here whatever parentPath gives for one.
    if (above.size() == rootLength(above)) break;
  }
  return hostErrorOfWin32(ERROR_PATH_NOT_FOUND);
}

void setModified(FileStatus& status, FILETIME time) {
  // FILETIME counts 100-nanosecond ticks from 1601, so the Unix epoch's own tick count comes off
  // first.
  UnixTime modified = unixTimeOf(ticksOf(time) - unixEpochTicks);
  status.modifiedSeconds = modified.seconds;
  status.modifiedNanoseconds = modified.nanoseconds;
}

// The read-only attribute stands for the write bits: DOS's own rule.
std::uint32_t permissionsOf(DWORD attributes) {
  // On a directory the read-only attribute does not stop files being made in it, so it takes away
  // no write bits.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0777;
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
}

// A file that cannot be opened even for its attributes (a system file held
// by Windows) is still described by its directory entry.
StatusAnswer statusOfEntry(const HostPath& path, bool followLinks, const HostError& openError) {
  std::optional<std::wstring> wide = widePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  // The caller gets the error of the failed open, not of this second attempt, since that is the
  // one it asked about.
  if (!wide || !::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
    return StatusAnswer{FileStatus{}, openError};
  }
  FileStatus status;
  // The entry's attributes come without a tag, so with links not followed any reparse point counts
  // as a link here.
  bool link = !followLinks && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  status.type = link ? EntryType::link : typeOf(data.dwFileAttributes, 0);
  status.permissions = permissionsOf(data.dwFileAttributes);
  // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. A high
  // half of 1 and a low half of 0 make 4294967296.
  status.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  // This data holds no link count, volume or file index: one link is assumed, and device and inode
  // keep their defaults.
  status.links = 1;
  setModified(status, data.ftLastWriteTime);
  return StatusAnswer{status, {}};
}

// The layout of FSCTL_GET_REPARSE_POINT's answer for the two link tags,
// which the cross compiler's user-mode headers lack.
struct LinkReparseData {
  DWORD tag;
  WORD dataLength;
  WORD reserved;
  // Offsets and lengths are in bytes, and offsets count from the start of the names, not of the
  // buffer.
  WORD substituteOffset;
  WORD substituteLength;
  WORD printOffset;
  WORD printLength;
};

// Whether a name of the path is longer than any that Windows keeps (255
// UTF-16 units), which Windows answers in more ways than one.
bool holdsTooLongName(const std::wstring& path) {
  std::size_t length = 0;
  for (wchar_t c : path) {
    // A separator starts the count again: "ab\cde" counts 1, 2, 0, 1, 2, 3. A name of 255 units
    // passes and one of 256 does not.
    length = c == L'\\' || c == L'/' ? 0 : length + 1;
    if (length > 255) return true;
  }
  return false;
}

}  // namespace

Handle openPath(const HostPath& path, DWORD access, DWORD creation, DWORD flags) {
  std::optional<std::wstring> wide = widePath(path);
  if (!wide) return Handle{INVALID_HANDLE_VALUE, hostErrorOfWin32(ERROR_NO_UNICODE_TRANSLATION)};
  if (holdsTooLongName(*wide)) return Handle{INVALID_HANDLE_VALUE, hostErrorOfWin32(ERROR_FILENAME_EXCED_RANGE)};
  HANDLE handle = ::CreateFileW(wide->c_str(), access, shareAll, nullptr, creation, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // The code is read at once, because pathNotFound makes Win32 calls of its own that could
    // overwrite it.
    DWORD code = ::GetLastError();
    return Handle{handle, code == ERROR_PATH_NOT_FOUND ? pathNotFound(path) : hostErrorOfWin32(code)};
  }
  return Handle{handle, {}};
}

bool isLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

DWORD reparseTagOf(HANDLE handle, DWORD attributes) {
  // A failed query also gives 0, so such a file is then typed by its attributes alone.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return 0;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return 0;
  return tag.ReparseTag;
}

EntryType typeOf(DWORD attributes, DWORD tag) {
  // The tag is asked first because a junction carries the directory attribute too.
  if (isLinkTag(tag)) return EntryType::link;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryType::directory : EntryType::regular;
}

StatusAnswer statusOfHandle(HANDLE handle) {
  // A pipe or console has no file information to give: it gets a default status and no error.
  if (::GetFileType(handle) != FILE_TYPE_DISK) return StatusAnswer{FileStatus{}, {}};
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return StatusAnswer{FileStatus{}, lastHostError()};
  FileStatus status;
  status.type = typeOf(info.dwFileAttributes, reparseTagOf(handle, info.dwFileAttributes));
  status.permissions = permissionsOf(info.dwFileAttributes);
  status.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  status.device = info.dwVolumeSerialNumber;
  // Together with the volume's serial number this tells files apart; two hard links to one file
  // give the same pair.
  status.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  status.links = info.nNumberOfLinks;
  setModified(status, info.ftLastWriteTime);
  return StatusAnswer{status, {}};
}

// The comparison ignores case and uses no locale. A name that cannot be converted equals nothing,
// not even itself.
bool sameName(std::string_view one, std::string_view other) {
  std::optional<std::wstring> first = widePath(one);
  std::optional<std::wstring> second = widePath(other);
  return first && second &&
         ::CompareStringOrdinal(first->data(), static_cast<int>(first->size()), second->data(),
                                static_cast<int>(second->size()), TRUE) == CSTR_EQUAL;
}

std::optional<HostPath> finalPathOfPath(const HostPath& path) {
  // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW opens no directory; without
  // FILE_FLAG_OPEN_REPARSE_POINT it follows links.
  Handle opened = openPath(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (opened.error) return std::nullopt;
  std::optional<HostPath> place = finalPathOf(opened.handle);
  ::CloseHandle(opened.handle);
  return place;
}

bool leadsElsewhere(HANDLE handle, const HostPath& path) {
  std::optional<std::wstring> wide = widePath(path);
  DWORD attributes = wide ? ::GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  std::optional<HostPath> place = finalPathOf(handle);
  // The parent is resolved as well, so that a link higher up the path does not count as a
  // difference. If d\l opens as d\t, the parents agree but the names differ, and the answer is
  // true. A bare name is looked up from the current directory.
  std::optional<HostPath> parent = finalPathOfPath(parentPath(path).empty() ? HostPath(".") : parentPath(path));
  return place && parent && (parentPath(*place) != *parent || !sameName(lastName(*place), lastName(path)));
}

StatusAnswer pathStatus(const HostPath& path, bool followLinks) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  Handle opened = openPath(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, flags);
  if (opened.error) {
    // Only a denied open falls back on the directory entry; other errors, such as a missing file,
    // stand as they are.
    if (opened.error.is(HostErrorKind::denied)) return statusOfEntry(path, followLinks, opened.error);
    return StatusAnswer{FileStatus{}, opened.error};
  }
  StatusAnswer answer = statusOfHandle(opened.handle);
  // Catches a link that opened as its target in spite of the flag. Only the type is changed: size
  // and times stay those of what was opened.
  if (!followLinks && !answer.error && answer.status.type != EntryType::link && leadsElsewhere(opened.handle, path)) {
    answer.status.type = EntryType::link;
  }
  ::CloseHandle(opened.handle);
  return answer;
}

std::optional<HostPath> linkTargetOf(const HostPath& path) {
  Handle opened = openPath(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (opened.error) return std::nullopt;
  // The largest size reparse data can have, so one call is enough.
  std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  BOOL asked = ::DeviceIoControl(opened.handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                 static_cast<DWORD>(buffer.size()), &got, nullptr);
  if (!asked || got < sizeof(LinkReparseData)) {
    // No text to read (Wine's POSIX link): where it leads stands for it.
    std::optional<HostPath> target = leadsElsewhere(opened.handle, path) ? finalPathOfPath(path) : std::nullopt;
    ::CloseHandle(opened.handle);
    return target;
  }
  ::CloseHandle(opened.handle);
  LinkReparseData data;
  std::memcpy(&data, buffer.data(), sizeof data);
  // Another tag's data has a different layout, so its offsets must not be read as these.
  if (!isLinkTag(data.tag)) return std::nullopt;
  // A symbolic link's names follow a flags word that a junction lacks.
  std::size_t names = sizeof data + (data.tag == IO_REPARSE_TAG_SYMLINK ? sizeof(ULONG) : 0);
  // Checks the range against the bytes received before copying. Lengths are in bytes: 12 make 6
  // characters.
  auto text = [&](WORD offset, WORD length) -> std::optional<std::wstring> {
    if (names + offset + length > got) return std::nullopt;
    std::wstring wide(length / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), buffer.data() + names + offset, wide.size() * sizeof(wchar_t));
    return wide;
  };
  // The print name is the readable form but may be empty, and then the substitute name serves.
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

// The file goes when its handle closes, so the caller must still close it, and must have opened it
// with DELETE access.
void removeMade(HANDLE handle) {
  FILE_DISPOSITION_INFO gone{TRUE};
  ::SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone);
}

EntryType typeOfFound(const WIN32_FIND_DATAW& found) {
  // dwReserved0 holds a tag only when the reparse attribute is set; otherwise its value means
  // nothing.
  DWORD tag = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? found.dwReserved0 : 0;
  return typeOf(found.dwFileAttributes, tag);
}

}  // namespace ordeline
