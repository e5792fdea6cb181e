#include "platform/directory_lister.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "platform/failure.h"
#include "platform/text.h"

namespace ordeline {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view listingName = "_1.2";
constexpr std::size_t longestRequest = 124;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string rightJustified(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

// The last `width` characters, or the text with blanks in front up to `width`.
std::string lastOrPadded(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text.substr(text.size() - width));
  return rightJustified(text, width);
}

std::string withCommas(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The file that the entry's existence test opens, if DOS can see it. A name
// that reaches out of the directory names no file there.
std::optional<ListedFile> namedFile(DosPaths& paths, const ListingRequest& request) {
  const std::string& name = request.fileName;
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return std::nullopt;
  fs::path host;
  try {
    host = paths.findExisting(request.directory + name);
  } catch (const Failure&) {
    return std::nullopt;
  }
  std::vector<ListedFile> found;
  if (!addListedFile(found, host.c_str(), host.filename().native()) || !found.front().isFile) return std::nullopt;
  return std::move(found.front());
}

// The directory as the heading shows it: as requested, without its final
// separator unless it is a root.
std::string headingPath(std::string_view directory) {
  std::string_view path = directory;
  bool hasDrive = path.size() >= 2 && path[1] == ':';
  std::size_t rootLength = hasDrive ? 3 : 1;
  if (!path.empty() && isSeparator(path.back()) && path.size() > rootLength) path.remove_suffix(1);
  return std::string(path);
}

char headingDrive(DosPaths& paths, std::string_view directory, const std::optional<fs::path>& hostDir) {
  if (directory.size() >= 2 && directory[1] == ':') return upperLetter(directory[0]);
  if (hostDir) {
    if (std::optional<char> drive = paths.driveOf(*hostDir)) return *drive;
  }
  return paths.currentDrive();
}

std::uint64_t freeBytes(const fs::path& hostDir) {
  struct statvfs space;
  if (::statvfs(hostDir.c_str(), &space) != 0) return 0;
  return static_cast<std::uint64_t>(space.f_bavail) * static_cast<std::uint64_t>(space.f_frsize);
}

}  // namespace

std::string_view entryFileName(std::string_view entryLine) {
  return entryLine.substr(0, entryLine.find(' '));
}

ListingRequest oneFileCommand(std::string_view directory, std::string_view entryLine) {
  ListingRequest request;
  request.directory = std::string(directory);
  request.fileName = std::string(entryFileName(entryLine));
  request.text = "DIR " + request.directory + request.fileName + " /-P > _1.2";
  request.allFiles = false;
  return request;
}

ListingRequest allFilesCommand(std::string_view directory) {
  ListingRequest request;
  request.directory = std::string(directory);
  request.text = "DIR " + request.directory + "*.* /-p > _1.2";
  request.allFiles = true;
  return request;
}

namespace {

void writeListing(DosPaths& paths, int dateOrder, const ListingRequest& request, ListingPrefetch* prefetch) {
  // Created empty before anything else, as a redirection would: a request
  // that fails leaves no stale lines, and a listing of the current
  // directory names _1.2 itself.
  TextFile listing = openForWriting(paths, listingName);
  if (request.text.size() > longestRequest) {
    closeFile(listing);
    throw Failure("cannot list " + request.directory + ": the command is longer than 124 bytes");
  }

  std::optional<fs::path> hostDir;
  try {
    hostDir = paths.findExisting(request.directory);
    // The directory cache knows what the entry is, unless it is a link or
    // the file system did not say.
    DosPaths::EntryKind kind = paths.kindOf(*hostDir);
    if (kind == DosPaths::EntryKind::unknown) {
      struct stat status;
      if (::stat(hostDir->c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) hostDir.reset();
    } else if (kind != DosPaths::EntryKind::directory) {
      hostDir.reset();
    }
  } catch (const Failure&) {
    hostDir.reset();
  }

  std::vector<ListedFile> entries;
  std::string lines;
  if (request.allFiles) {
    if (hostDir) {
      std::optional<GatheredListing> gathered;
      if (prefetch != nullptr) gathered = takePrefetched(paths, *prefetch, *hostDir, dateOrder);
      if (gathered) {
        entries = std::move(gathered->files);
        lines = std::move(gathered->lines);
      } else {
        entries = listedFiles(*hostDir, listingNames(paths, *hostDir));
      }
    }
  } else if (std::optional<ListedFile> file = namedFile(paths, request)) {
    entries.push_back(std::move(*file));
  }

  char drive = headingDrive(paths, request.directory, hostDir);
  writeLine(listing, "");
  writeLine(listing, std::string(" Volume in drive ") + drive + " has no label");
  std::string path = headingPath(request.directory);
  if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
  writeLine(listing, std::string(" Directory of ") + drive + ":" + path);
  writeLine(listing, "");
  if (entries.empty()) {
    writeLine(listing, "File not found");
    closeFile(listing);
    return;
  }

  std::uint64_t fileCount = 0;
  std::uint64_t byteCount = 0;
  for (const ListedFile& entry : entries) {
    if (entry.isFile) {
      ++fileCount;
      byteCount += entry.size;
    }
  }
  // The file lines as one text, CR LF between them: one write.
  writeLine(listing, lines.empty() ? fileLines(entries, dateOrder) : lines);
  writeLine(listing, rightJustified(std::to_string(fileCount), 9) + " file(s)" +
                         rightJustified(withCommas(byteCount), 15) + " bytes");
  writeLine(listing, rightJustified(withCommas(hostDir ? freeBytes(*hostDir) : 0), 32) + " bytes free");
  closeFile(listing);
}

}  // namespace

void runCommand(DosPaths& paths, int dateOrder, const ListingRequest& request, ListingPrefetch* prefetch) {
  try {
    writeListing(paths, dateOrder, request, prefetch);
  } catch (const Failure&) {
    // A listing cut short by a full disk ends in half a file line, which
    // would read as a file of a wrong size: it is left empty instead.
    try {
      TextFile emptied = openForWriting(paths, listingName);
      closeFile(emptied);
    } catch (const Failure&) {
    }
    throw;
  }
}

namespace {

// Whether _1.2 is a regular file that opening for appending would open and
// leave as it is: then the opening and closing can be skipped.
bool listingIsThere(DosPaths& paths) {
  try {
    fs::path host = paths.findExisting(listingName);
    struct stat status;
    return ::stat(host.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) == 0;
  } catch (const Failure&) {
    return false;
  }
}

}  // namespace

void ensureListing(DosPaths& paths) {
  if (listingIsThere(paths)) return;
  TextFile made = openForAppending(paths, listingName);
  closeFile(made);
}

TextFile openListing(DosPaths& paths, bool justWritten) {
  // runCommand made it a writable regular file, unless it failed.
  if (!justWritten) ensureListing(paths);
  return openForReading(paths, listingName);
}

void removeListing(DosPaths& paths, TextFile& listing) {
  closeFile(listing);
  ensureListing(paths);
  deleteFile(paths, listingName);
}

bool isFileLine(std::string_view line) { return !line.empty() && line[0] != ' ' && line.size() >= 15 && line[14] == ' '; }

std::string dirFileName(std::string_view line) {
  std::string_view base = trimRightView(midView(line, 1, 8));
  std::string_view extension = trimLeftView(midView(line, 10, 3));
  std::string name;
  name.reserve(base.size() + 1 + extension.size());
  name += base;
  name += '.';
  name += extension;
  return name;
}

std::string dirSizeText(std::string_view line) {
  std::string_view field = trimView(midView(line, 13, 15));
  char digits[15];
  std::size_t count = 0;
  for (char c : field) {
    if (c != ',') digits[count++] = c;
  }
  return std::string(trimView(std::string_view(digits, count)));
}

std::string dirDateText(std::string_view line) { return std::string(trimView(midView(line, 27, 10))); }

std::string dirDateTail(std::string_view line) { return std::string(trimView(midView(line, 22, 15))); }

std::string sizeField(std::string_view text) { return lastOrPadded(text, 8); }

std::string dateField(std::string_view text) { return lastOrPadded(text, 9); }

}  // namespace ordeline
