#pragma once

// What the Windows disk's File numbers stand for: a small int for each
// HANDLE, as the Disk's File holds an int. For the Windows host files only.

#include <windows.h>

#include <optional>
#include <string>

#include "host/disk.h"

namespace ordeline {

// What a File number stands for.
struct OpenHandle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  HostPath path;           // where Windows says it is, for the calls on names in a directory
  bool directory = false;  // reads answer "is a directory", as on POSIX
  bool writable = false;
};

// A File number for the handle, which it now stands for.
File fileFor(OpenHandle opened);

// What the File stands for; nothing when it stands for nothing.
std::optional<OpenHandle> entryOf(File file);
HANDLE handleOf(File file);

// The handle, which the File stands for no more (INVALID_HANDLE_VALUE when
// it stood for none), for the caller to close.
HANDLE releaseFile(File file);

// The path of a name in an open directory, by where the directory was when
// it was opened: for looking.
std::optional<HostPath> pathIn(File directory, const std::string& name);

// The same by where the directory is now: a change lands in the directory
// itself, moved or not, as it does through a POSIX directory descriptor.
std::optional<HostPath> changedPathIn(File directory, const std::string& name);

// Whether the handle is `name` in the directory itself, by where Windows
// says both are. A directory of the path swapped for a link since the
// directory was opened would lead elsewhere, and so does a link that
// Windows follows although it was asked not to (Wine's view of a POSIX
// link: a reparse point without a tag).
bool isNameIn(HANDLE handle, File directory, const std::string& name);

}  // namespace ordeline
