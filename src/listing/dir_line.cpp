/*
 * Writes the lines of a DIR listing at fixed columns and cuts such lines back into name, size and
 * date text. Writing and reading share no column constants, so a column moved in one must be moved
 * by hand in the other. The readers count columns from 1, while the writer's offsets into its
 * buffer count from 0.
 */
#include "listing/dir_line.h"

#include <algorithm>
#include <cstring>

#include "text/text.h"

namespace ordeline {

namespace {

// Two digits at `at`, of a value from 0 to 99.
void placeTwoDigits(char* at, unsigned value) {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
}

std::string rightJustified(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string withCommas(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits is left: 1234567 gets one with 6 left
    // and one with 3 left, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

void appendFileLine(std::string& line, const ListedFile& entry, DateOrder dateOrder) {
  // The size with commas, right-justified in columns 13 to 26; one too
  // wide for them (a hundred billion bytes or more) pushes the rest right.
  char size[32];
  // Digits are laid down from the end backwards. The largest 64-bit value takes 20 digits and 6
  // commas, which fits the 32 bytes.
  char* sizeStart = size + sizeof size;
  if (entry.isFile) {
    std::uint64_t value = entry.size;
    int digits = 0;
    // The body runs before the test so that an empty file shows 0.
    do {
      if (digits > 0 && digits % 3 == 0) *--sizeStart = ',';
      *--sizeStart = static_cast<char>('0' + value % 10);
      value /= 10;
      ++digits;
    } while (value != 0);
  }
  std::size_t sizeWidth = std::max<std::size_t>(14, static_cast<std::size_t>(size + sizeof size - sizeStart));
  std::size_t shift = sizeWidth - 14;

  // The line is put in place in a line of blanks: base name 1-8, extension
  // 10-12, size, date 28-35, time 38-43 (columns before any shift).
  char bytes[43 + sizeof size];
  std::size_t length = 43 + shift;
  std::memset(bytes, ' ', length);
  std::string_view name = entry.nameView();
  std::size_t point = name.find('.');
  std::string_view base = name.substr(0, std::min<std::size_t>(point, 8));
  std::memcpy(bytes, base.data(), base.size());
  if (point != std::string_view::npos) {
    std::string_view extension = name.substr(point + 1, 3);
    std::memcpy(bytes + 9, extension.data(), extension.size());
  }
  if (entry.isFile) {
    std::size_t count = static_cast<std::size_t>(size + sizeof size - sizeStart);
    // Ends the size at column 26 plus any shift: 1,234,567 has 9 characters and starts at offset
    // 12 + 14 - 9 = 17.
    std::memcpy(bytes + 12 + sizeWidth - count, sizeStart, count);
  } else {
    std::memcpy(bytes + 13, "<DIR>", 5);
  }
  char* rest = bytes + shift;
  // 5 March 2024 reads 03-05-24 by default, 05-03-24 with the day first and 24-03-05 with the year
  // first.
  unsigned fields[3] = {entry.month, entry.day, entry.year};
  if (dateOrder == DateOrder::dayMonthYear) fields[0] = entry.day, fields[1] = entry.month;
  if (dateOrder == DateOrder::yearMonthDay) fields[0] = entry.year, fields[1] = entry.month, fields[2] = entry.day;
  placeTwoDigits(rest + 27, fields[0] % 100);
  rest[29] = '-';
  placeTwoDigits(rest + 30, fields[1] % 100);
  rest[32] = '-';
  placeTwoDigits(rest + 33, fields[2] % 100);
  // "h:mm" in five columns and a or p: the 12-hour clock, midnight as 12.
  unsigned hour = entry.hour % 12 == 0 ? 12 : entry.hour % 12;
  if (hour < 10) {
    rest[38] = static_cast<char>('0' + hour);
  } else {
    placeTwoDigits(rest + 37, hour);
  }
  rest[39] = ':';
  placeTwoDigits(rest + 40, entry.minute % 100);
  rest[42] = entry.hour < 12 ? 'a' : 'p';
  line.append(bytes, length);
}

std::string summaryLine(std::uint64_t fileCount, std::uint64_t byteCount) {
  // The widths 9 + 8 + 15 end the byte count at column 32, in line with the figure of
  // bytesFreeLine.
  return rightJustified(std::to_string(fileCount), 9) + " file(s)" + rightJustified(withCommas(byteCount), 15) + " bytes";
}

std::string bytesFreeLine(std::uint64_t freeBytes) { return rightJustified(withCommas(freeBytes), 32) + " bytes free"; }

// A directory's line fails here, as the D of <DIR> stands in character 15.
bool isFileLine(std::string_view line) { return !line.empty() && line[0] != ' ' && line.size() >= 15 && line[14] == ' '; }

// The point is added even without an extension, so README comes back as "README.".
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
  // As large as the widest field cut out above; the two must change together.
  char digits[15];
  std::size_t count = 0;
  for (char c : field) {
    if (c != ',') digits[count++] = c;
  }
  return std::string(trimView(std::string_view(digits, count)));
}

std::string dirDateText(std::string_view line) { return std::string(trimView(midView(line, 27, 10))); }

// Starts inside the size field, so a size of 1,234,567 puts "4,567" ahead of the date.
std::string dirDateTail(std::string_view line) { return std::string(trimView(midView(line, 22, 15))); }

}  // namespace ordeline
