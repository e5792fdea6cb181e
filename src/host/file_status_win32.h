#pragma once

// What Windows says of a file, by its path or an open handle, in the
// program's terms: for the Windows host files only.

#include <windows.h>

#include <optional>
#include <string_view>

#include "host/disk.h"

namespace ordeline {

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle that CreateFileW gave, or why it gave none.
struct Handle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  HostError error;
};

// CreateFileW of a path, shared for every use; a path that is no UTF-8
// names nothing.
Handle openPath(const HostPath& path, DWORD access, DWORD creation, DWORD flags);

// Symbolic links and junctions are the links; other reparse points (a
// cloud file's, say) are the files they stand for.
bool isLinkTag(DWORD tag);
// The reparse tag of an open file with those attributes; 0 for none.
DWORD reparseTagOf(HANDLE handle, DWORD attributes);
EntryType typeOf(DWORD attributes, DWORD tag);
// The type of a directory entry as FindFirstFileExW gives it.
EntryType typeOfFound(const WIN32_FIND_DATAW& found);

// The status of an open file.
StatusAnswer statusOfHandle(HANDLE handle);
// The status of what a path names, links followed or not.
StatusAnswer pathStatus(const HostPath& path, bool followLinks);

// Names as Windows compares them.
bool sameName(std::string_view one, std::string_view other);

// Where Windows says what the path names is, links followed.
std::optional<HostPath> finalPathOfPath(const HostPath& path);

// Whether the open file is other than what the path names (Wine's view of
// a POSIX link: a reparse point without a tag, which opens as its target).
bool leadsElsewhere(HANDLE handle, const HostPath& path);

// What the link at the path leads to; nothing when it is none.
std::optional<HostPath> linkTargetOf(const HostPath& path);

// A file just made where it must not be: gone again before its handle closes.
void removeMade(HANDLE handle);

}  // namespace ordeline
