#pragma once

// Directory listings in the layout of a redirected DOS DIR, served in
// memory: no command interpreter is started and no _1.2 is written (a link
// of that name could point anywhere, and a read-only one would block every
// listing). A _1.2 that a DOS program left in the current directory is
// removed, never followed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_path.h"
#include "dos/file_stamp.h"
#include "host/board_lock.h"
#include "listing/dir_line.h"
#include "listing/gathering.h"
#include "text/date_order.h"

namespace ordeline {

// The file in the board home that the run's lock is held on, where the
// host locks a file (Windows); empty where it locks the directory. Like
// _1.2 it is no file of any area.
constexpr std::string_view lockFileName = boardLockFileName;

// A listing request: the DIR command it stands for, and what it asks for.
// The listing is made in memory, with no command line: a request of any
// length is served, and its text only shows what it stands for.
struct ListingRequest {
  std::string text;       // "DIR " + directory + ... + " > _1.2"
  std::string directory;  // the area's directory, ending in a backslash
  std::string fileName;   // the one file asked for; empty for all files
  bool allFiles = false;
};

// "DIR " + directory + the file name and a blank + "/-P > _1.2".
ListingRequest oneFileCommand(std::string_view directory, std::string_view fileName);
// "DIR " + directory + "*.* /-p > _1.2".
ListingRequest allFilesCommand(std::string_view directory);

// The lines that the redirected DIR would have written, as a reader of them
// gets them: the heading, then the file lines and the count of files, or
// "File not found". The file lines are made one at a time as they are read
// (lineAt), from the files' facts. The free-space line that ends a listing
// of files is not among them: no reader looks at it, so it is made only
// when asked for.
struct Listing {
  std::vector<std::string> heading;  // up to the file lines, "File not found" included
  std::vector<ListedFile> files;
  // An all-files listing's regular files that it cannot show for want of
  // an 8.3 name, in the order of the listing's names.
  std::vector<HostOnlyFile> hostOnly;
  std::string summary;               // the count of files, after their lines
  DateOrder dateOrder = DateOrder::monthDayYear;
  bool hasFreeSpaceLine = false;
  HostPath freeSpaceOf;  // the listed host directory; empty: 0 bytes free
};

// The number of lines, and line `i` made in `line` (whose room is used again).
std::size_t lineCount(const Listing& listing);
void lineAt(const Listing& listing, std::size_t i, std::string& line);
// What isFileLine, dirFileName and dirSizeText would give for line `i`:
// false for no file line, else its name and size text. A line made from a
// file's facts is not made for it; `line` is room for one that is.
bool fileLineFields(const Listing& listing, std::size_t i, std::string& line, std::string& name, std::string& size);
// Every line: for small listings and tests.
std::vector<std::string> listingLines(const Listing& listing);

// The listing that a request stands for, whatever the length of its
// directory. `dateOrder` orders the date fields of file lines. An all-files listing takes the facts that
// `gathering` gathered for its directory, when they are still true to what
// the program has done.
Listing listDirectory(DosPaths& paths, DateOrder dateOrder, const ListingRequest& request,
                      DirectoryGathering* gathering = nullptr);

// Whether the directory that a DOS path names holds a file that a listing
// would show: a regular file (a link's target counts) of an 8.3 name, other
// than _1.2, the lock file and the file that `except` stamps. Stops at the
// first such file; the directory cache tells the names and sub-folders, and
// only files and links cost a stat. False for a directory that cannot be read.
bool holdsListedFile(DosPaths& paths, std::string_view dosDirectory, const std::optional<FileStamp>& except);

// The file line of a one-file request's listing, the one line of it that
// names a file, without the rest: nothing when it lists no file.
std::optional<std::string> oneFileLine(DosPaths& paths, DateOrder dateOrder, const ListingRequest& request);

// The "... bytes free" line that ends a listing of files; nothing for a
// listing without one. The host is asked once per directory for the run.
std::optional<std::string> freeSpaceLine(DosPaths& paths, const Listing& listing);

// Removes a _1.2 found in the current directory: a file (read-only or not)
// or a symbolic link, which is unlinked, never followed. A directory of
// that name stays. Asks the host nothing when the directory cache knows of
// no _1.2. Throws Failure when it cannot be removed.
void removeStaleListing(DosPaths& paths);

std::string sizeField(std::string_view text);    // right-justified in 8
std::string dateField(std::string_view text);    // right-justified in 9

}  // namespace ordeline
