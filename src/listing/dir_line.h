#pragma once

// The lines of a redirected DOS DIR: a file's line made from its facts and
// read back by columns, and the count of files and the free space that end
// a listing.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/date_order.h"

namespace ordeline {

// One file as a listing shows it, in 32 bytes: a listing may hold every
// file of a directory of a hundred thousand.
struct ListedFile {
  std::uint64_t size = 0;
  // Local time of the last change: two-digit year, month, day, hour, minute.
  std::uint8_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  bool isFile = false;
  std::uint8_t nameLength = 0;
  char name[12] = {};  // upper-cased 8.3 name
  std::string_view nameView() const { return std::string_view(name, nameLength); }
};

// A file's line of a listing in the layout of DIR, appended to `line`.
void appendFileLine(std::string& line, const ListedFile& file, DateOrder dateOrder);

// The count of files and their bytes that follows the file lines.
std::string summaryLine(std::uint64_t fileCount, std::uint64_t byteCount);
// The "... bytes free" line that ends a listing of files.
std::string bytesFreeLine(std::uint64_t freeBytes);

// First character not a blank and character 15 a blank.
bool isFileLine(std::string_view line);
std::string dirFileName(std::string_view line);  // base name + "." + extension
std::string dirSizeText(std::string_view line);  // columns 13-27, trimmed, commas removed
std::string dirDateText(std::string_view line);  // columns 27-36, trimmed
std::string dirDateTail(std::string_view line);  // columns 22-36, trimmed

}  // namespace ordeline
