#include "listing/list_directory.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/board_root.h"
#include "text/failure.h"
#include "text/text.h"
#include "text/ascii.h"

namespace ordeline {

namespace {

constexpr std::string_view listingName = "_1.2";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The last `width` characters, or the text with blanks in front up to `width`.
std::string lastOrPadded(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text.substr(text.size() - width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

// The file that the entry's existence test opens, if DOS can see it. A name
// that reaches out of the directory names no file there.
std::optional<ListedFile> namedFile(DosPaths& paths, const ListingRequest& request) {
  const std::string& name = request.fileName;
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return std::nullopt;
  DosPaths::EntryKind kind = DosPaths::EntryKind::unknown;
  std::optional<std::string> host = paths.findEntryIn(request.directory, name, kind);
  if (!host || kind == DosPaths::EntryKind::directory || kind == DosPaths::EntryKind::other) return std::nullopt;
  std::vector<ListedFile> found;
  std::string_view shown = lastName(*host);
  if (!addListedFile(paths.disk(), found, *host, shown) || !found.front().isFile) return std::nullopt;
  return found.front();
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

char headingDrive(DosPaths& paths, std::string_view directory, const std::optional<HostPath>& hostDir) {
  if (directory.size() >= 2 && directory[1] == ':') return asciiUpper(directory[0]);
  if (hostDir) {
    if (std::optional<char> drive = paths.driveOf(*hostDir)) return *drive;
  }
  return paths.currentDrive();
}

}  // namespace

ListingRequest oneFileCommand(std::string_view directory, std::string_view fileName) {
  ListingRequest request;
  request.directory = std::string(directory);
  request.fileName = std::string(fileName);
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

// The host directory that a request names, if it is one.
std::optional<HostPath> listedDirectory(DosPaths& paths, const ListingRequest& request, bool fileFound) {
  try {
    HostPath hostDir = paths.findExisting(request.directory);
    // A file was found in it: then it is a directory, and nothing more need
    // be asked. Otherwise the directory cache knows what the entry is,
    // unless it is a link or the file system did not say.
    if (fileFound) return hostDir;
    DosPaths::EntryKind kind = paths.kindOf(hostDir);
    if (kind == DosPaths::EntryKind::unknown) {
      StatusAnswer answer = paths.disk().status(hostDir);
      if (answer.error || answer.status.type != EntryType::directory) return std::nullopt;
    } else if (kind != DosPaths::EntryKind::directory) {
      return std::nullopt;
    }
    return hostDir;
  } catch (const Failure&) {
    return std::nullopt;
  }
}

}  // namespace

Listing listDirectory(DosPaths& paths, DateOrder dateOrder, const ListingRequest& request, DirectoryGathering* gathering) {
  Listing listing;
  listing.dateOrder = dateOrder;
  std::optional<HostPath> hostDir;
  if (request.allFiles) {
    hostDir = listedDirectory(paths, request, false);
    if (hostDir) {
      std::optional<std::vector<ListedFile>> gathered;
      if (gathering != nullptr) gathered = gathering->take(paths, *hostDir, dateOrder, &listing.hostOnly);
      listing.files = gathered ? std::move(*gathered)
                               : listedFiles(paths.disk(), *hostDir, listingNames(paths, *hostDir), nullptr, &listing.hostOnly);
    }
  } else {
    std::optional<ListedFile> file = namedFile(paths, request);
    if (file) listing.files.push_back(*file);
    hostDir = listedDirectory(paths, request, file.has_value());
  }

  char drive = headingDrive(paths, request.directory, hostDir);
  std::string path = headingPath(request.directory);
  if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
  listing.heading.reserve(5);
  listing.heading.emplace_back();
  listing.heading.push_back(std::string(" Volume in drive ") + drive + " has no label");
  listing.heading.push_back(std::string(" Directory of ") + drive + ":" + path);
  listing.heading.emplace_back();
  if (listing.files.empty()) {
    listing.heading.push_back("File not found");
    return listing;
  }

  std::uint64_t fileCount = 0;
  std::uint64_t byteCount = 0;
  for (const ListedFile& entry : listing.files) {
    if (entry.isFile) {
      ++fileCount;
      byteCount += entry.size;
    }
  }
  listing.summary = summaryLine(fileCount, byteCount);
  listing.hasFreeSpaceLine = true;
  if (hostDir) listing.freeSpaceOf = *hostDir;
  return listing;
}

bool holdsListedFile(DosPaths& paths, std::string_view dosDirectory, const std::optional<FileStamp>& except) {
  HostPath hostDir;
  try {
    hostDir = paths.findExisting(dosDirectory);
  } catch (const Failure&) {
    return false;
  }
  const NameList& names = paths.namesIn(hostDir);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string_view name = names[i];
    if (name == listingName || !hasDosName(name)) continue;
    if (!lockFileName.empty() && sameIgnoringAsciiCase(name, lockFileName)) continue;
    HostPath host = joinedPath(hostDir, name);
    // Sub-folders, what a bare mount point holds, need no stat.
    DosPaths::EntryKind kind = paths.kindOf(host);
    if (kind == DosPaths::EntryKind::directory || kind == DosPaths::EntryKind::other) continue;
    StatusAnswer answer = paths.disk().status(host);
    if (answer.error || answer.status.type != EntryType::regular) continue;
    bool isExcept = except && except->device == answer.status.device && except->inode == answer.status.inode;
    if (!isExcept) return true;
  }
  return false;
}

std::optional<std::string> oneFileLine(DosPaths& paths, DateOrder dateOrder, const ListingRequest& request) {
  std::optional<ListedFile> file = namedFile(paths, request);
  if (!file) return std::nullopt;
  std::string line;
  appendFileLine(line, *file, dateOrder);
  return line;
}

std::size_t lineCount(const Listing& listing) {
  return listing.heading.size() + listing.files.size() + (listing.files.empty() ? 0 : 1);
}

void lineAt(const Listing& listing, std::size_t i, std::string& line) {
  line.clear();
  if (i < listing.heading.size()) {
    line = listing.heading[i];
    return;
  }
  i -= listing.heading.size();
  if (i < listing.files.size()) {
    appendFileLine(line, listing.files[i], listing.dateOrder);
  } else {
    line = listing.summary;
  }
}

bool fileLineFields(const Listing& listing, std::size_t i, std::string& line, std::string& name, std::string& size) {
  std::size_t file = i - listing.heading.size();
  if (i >= listing.heading.size() && file < listing.files.size()) {
    const ListedFile& entry = listing.files[file];
    std::string_view shown = entry.nameView();
    std::size_t point = shown.find('.');
    std::string_view base = shown.substr(0, point);
    // Column 15 holds a blank only below a billion bytes (its size ends in
    // column 26); a directory's "<DIR>" fills it. A name without a base
    // leaves column 1 blank.
    if (!entry.isFile || entry.size >= 1'000'000'000 || base.empty()) return false;
    // The extension's three columns are taken with their trailing blanks.
    std::string_view extension = point == std::string_view::npos ? std::string_view() : shown.substr(point + 1);
    name.assign(base);
    name += '.';
    if (!extension.empty()) {
      name += extension;
      name.append(3 - extension.size(), ' ');
    }
    char digits[20];
    auto [end, ignored] = std::to_chars(digits, digits + sizeof digits, entry.size);
    size.assign(digits, end);
    return true;
  }
  lineAt(listing, i, line);
  if (!isFileLine(line)) return false;
  name = dirFileName(line);
  size = dirSizeText(line);
  return true;
}

std::vector<std::string> listingLines(const Listing& listing) {
  std::vector<std::string> lines(lineCount(listing));
  for (std::size_t i = 0; i < lines.size(); ++i) lineAt(listing, i, lines[i]);
  return lines;
}

std::optional<std::string> freeSpaceLine(DosPaths& paths, const Listing& listing) {
  if (!listing.hasFreeSpaceLine) return std::nullopt;
  std::uint64_t free = listing.freeSpaceOf.empty() ? 0 : paths.freeBytesOf(listing.freeSpaceOf);
  return bytesFreeLine(free);
}

void removeStaleListing(DosPaths& paths) {
  DosPaths::EntryKind kind = DosPaths::EntryKind::unknown;
  std::optional<std::string> host = paths.findEntry(listingName, kind);
  if (!host || kind == DosPaths::EntryKind::directory) return;
  if (kind == DosPaths::EntryKind::unknown) {
    // A link, or a file system that did not say: the entry itself decides.
    StatusAnswer itself = paths.disk().linkStatus(*host);
    if (itself.error) {
      if (itself.error.is(HostErrorKind::missing)) paths.noteRemoved(*host);
      return;
    }
    if (itself.status.type == EntryType::directory) return;
  }
  // Removed in the directory as found in the board: unlinkat removes a link
  // itself and ignores the write bits of a file.
  BoardPlace place = placeInBoard(paths.board(), *host, false);
  if (place.outside) throw LeadsOutside("cannot delete " + std::string(listingName) + ": leads outside the board");
  HostError error = place.error;
  if (!error) error = paths.disk().removeIn(place.directory.file(), place.name);
  if (error && !error.is(HostErrorKind::missing)) {
    throw Failure("cannot delete " + std::string(listingName) + ": " + hostMessage(error));
  }
  paths.noteRemoved(*host);
}

std::string sizeField(std::string_view text) { return lastOrPadded(text, 8); }

std::string dateField(std::string_view text) { return lastOrPadded(text, 9); }

}  // namespace ordeline
