#pragma once

// The DOS rules for a file of the board on the host: regular files only, a
// file without write bits is read-only (even to root), an open file is not
// deleted, and every change is made beneath the board's directories (see
// board_root.h): one that a link takes out of the board is refused with
// LeadsOutside, and a link to a missing file is never created through.

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_path.h"
#include "host/board_root.h"
#include "host/disk.h"
#include "text/failure.h"

namespace ordeline {

// Whether openForReading would open the file, found out without opening
// it: from the directory cache where it can tell, and the file's
// permission for the program. The entry check asks this of every entry.
bool opensForReading(DosPaths& paths, std::string_view dosPath);
// The same for `directory` + `name`.
bool opensForReading(DosPaths& paths, std::string_view directory, std::string_view name);

// Whether a DOS path names a directory that can be opened and searched now,
// asked of the host itself rather than of the directory cache.
bool opensAsDirectory(DosPaths& paths, std::string_view dosPath);

// Fails for a missing file, an open one, or a read-only one. A link is
// removed itself, but not one that leads out of the board (LeadsOutside).
void deleteFile(DosPaths& paths, std::string_view dosPath);

// For the file layer's openings (text_file.cpp, replacement.cpp,
// record_file.cpp).
enum class OpenWay { reading, writing, appending };

// A host file opened by the DOS rules.
struct HostFile {
  File file;
  HostPath hostPath;
  std::int64_t size = 0;
  bool readable = true;
};

// findExisting, or findForCreating, with `verb` in front of its failure.
HostPath hostPathOf(DosPaths& paths, std::string_view dosPath, bool forCreating, std::string_view verb);

// Resolves the DOS path, applies the DOS rules (regular files only,
// read-only refused for writing) and opens the host file. Its failures
// begin with `verb`.
HostFile openHost(DosPaths& paths, std::string_view dosPath, OpenWay way, std::string_view verb);

// Where a file to be changed lies in the board, every link resolved. A
// place outside the board is refused before anything is opened; `what`
// begins the messages.
BoardPlace placeForChange(DosPaths& paths, const HostPath& host, bool followLastLink, const std::string& what);

// A file whose write bits are all clear is read-only, as with the DOS
// attribute; root must be stopped explicitly.
bool isReadOnly(const FileStatus& status);

Failure notAFile(const std::string& what, const FileStatus& status);
Failure readOnlyFile(const std::string& what);
// The message for a file that is not open.
std::string notOpen(std::string_view verb);

}  // namespace ordeline
