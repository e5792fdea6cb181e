#pragma once

// The layout of the forum data file, and the one place that states it: a
// sequence of 273-byte records, no header. The run reads four fields of a
// record, each a length byte L and the characters behind it; the value is
// the first L of them, but never more than the field holds. The other bytes
// of a record are never read.
//
//   offset  size  field
//        0    20  forum name (up to 19 characters)
//      145    31  area list file path (up to 30)
//      209    31  upload directory (up to 30)
//      241    31  uploads list file path (up to 30)

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace ordeline {

constexpr std::size_t forumRecordSize = 273;
// The run loads no more than the first 50 records (slots 0 to 49).
constexpr std::size_t loadableForums = 50;

enum class ForumField { name, areaListPath, uploadDir, uploadListPath };
constexpr std::array<ForumField, 4> forumFields = {ForumField::name, ForumField::areaListPath, ForumField::uploadDir,
                                                   ForumField::uploadListPath};

// A field's place in forumFields, for tables kept by field.
constexpr std::size_t forumFieldIndex(ForumField field) { return static_cast<std::size_t>(field); }

// Where a field sits in a record; `size` counts its length byte.
struct ForumFieldPlace {
  std::size_t offset;
  std::size_t size;
};

constexpr ForumFieldPlace forumFieldPlace(ForumField field) {
  switch (field) {
    case ForumField::name: return {0, 20};
    case ForumField::areaListPath: return {145, 31};
    case ForumField::uploadDir: return {209, 31};
    case ForumField::uploadListPath: return {241, 31};
  }
  return {0, 0};
}

// The most characters a field's value can have: 19 for the name, 30 for the paths.
constexpr std::size_t forumFieldCapacity(ForumField field) { return forumFieldPlace(field).size - 1; }

// The value that a field's bytes (its length byte first) hold. Fewer bytes
// than the field's size cut the value as the bytes end; none give "".
std::string_view forumFieldValue(std::string_view fieldBytes);
// The value of a field of a whole record.
std::string_view forumFieldValue(std::string_view record, ForumField field);

// Writes the value and a length byte equal to its length into a whole
// record, leaving the field's bytes behind the value as they are. Throws
// std::invalid_argument when the value is over the field's capacity.
void putForumField(std::string& record, ForumField field, std::string_view value);
// A whole record of the four values, zero bytes wherever nothing is read.
// Throws std::invalid_argument for a value over its field's capacity.
std::string forumRecordOf(std::string_view name, std::string_view areaListPath, std::string_view uploadDir,
                          std::string_view uploadListPath);
// Replaces a field's length byte alone.
void putForumLengthByte(std::string& record, ForumField field, unsigned char length);

}  // namespace ordeline
