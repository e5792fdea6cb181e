#pragma once

// Directory listings in the layout of a redirected DOS DIR, written to _1.2
// in the current directory and read back line by line. No command
// interpreter is ever started: the request is served in-process.

#include <string>
#include <string_view>

#include "platform/dos_path.h"
#include "platform/listing_prefetch.h"
#include "platform/text_file.h"

namespace ordeline {

// A listing request: the DIR command it stands for, and what it asks for.
struct ListingRequest {
  std::string text;       // "DIR " + directory + ... + " > _1.2", at most 124 bytes to run
  std::string directory;  // the area's directory, ending in a backslash
  std::string fileName;   // the one file asked for; empty for all files
  bool allFiles = false;
};

// The file an entry line names: the text before its first blank, or the
// whole line when it holds none (a bare name).
std::string_view entryFileName(std::string_view entryLine);

// "DIR " + directory + the entry's file name and a blank + "/-P > _1.2".
ListingRequest oneFileCommand(std::string_view directory, std::string_view entryLine);
// "DIR " + directory + "*.* /-p > _1.2".
ListingRequest allFilesCommand(std::string_view directory);

// Writes the listing to _1.2 (created empty first, so a stale listing is
// never read). Throws Failure for a request of more than 124 bytes, or for
// a listing that cannot be written whole, after emptying _1.2.
// `dateOrder` orders the date fields of file lines.
// An all-files listing takes the facts that `prefetch` gathered for its
// directory, when they are still true to what the program has done.
void runCommand(DosPaths& paths, int dateOrder, const ListingRequest& request,
                ListingPrefetch* prefetch = nullptr);

// Makes sure _1.2 exists, as opening it for appending and closing it does
// (which is skipped when it is a writable regular file already).
void ensureListing(DosPaths& paths);
// ensureListing, then _1.2 opened for reading. `justWritten` says that
// runCommand has just written it whole, which ensureListing need not check.
TextFile openListing(DosPaths& paths, bool justWritten = false);
// Closes the listing if it is open, makes sure _1.2 exists, and deletes it.
void removeListing(DosPaths& paths, TextFile& listing);

// First character not a blank and character 15 a blank.
bool isFileLine(std::string_view line);
std::string dirFileName(std::string_view line);  // base name + "." + extension
std::string dirSizeText(std::string_view line);  // columns 13-27, trimmed, commas removed
std::string dirDateText(std::string_view line);  // columns 27-36, trimmed
std::string dirDateTail(std::string_view line);  // columns 22-36, trimmed
std::string sizeField(std::string_view text);    // right-justified in 8
std::string dateField(std::string_view text);    // right-justified in 9

}  // namespace ordeline
