#pragma once

// Records of a forum data file for fixtures: 273 bytes each, four
// length-prefixed fields at offsets 0, 145, 209 and 241.

#include <cstddef>
#include <string>
#include <string_view>

namespace ordeline::testing {

enum class ForumField { name, areaListPath, uploadDir, uploadListPath };

constexpr std::size_t forumRecordSize = 273;

// One whole record. Each value goes behind a length byte equal to its
// length; the unused bytes of a field hold '#' and the bytes that are never
// read hold '*', so a read at the wrong place shows. A value longer than its
// field can hold (19 bytes for the name, 30 for the others) throws
// std::invalid_argument.
std::string forumRecord(std::string_view name, std::string_view areaListPath, std::string_view uploadDir,
                        std::string_view uploadListPath);

// The record with the length byte of one field replaced.
std::string withLengthByte(std::string record, ForumField field, unsigned char length);

// The offset of a field's length byte within a record.
std::size_t forumFieldOffset(ForumField field);

}  // namespace ordeline::testing
