#pragma once

// Records of a forum data file for fixtures, in the layout of
// forum/forum_record.h.

#include <string>
#include <string_view>

#include "forum/forum_record.h"

namespace ordeline::testing {

using ordeline::ForumField;
using ordeline::forumRecordSize;

// One whole record. Each value goes behind a length byte equal to its
// length; the unused bytes of a field hold '#' and the bytes that are never
// read hold '*', so a read at the wrong place shows. A value longer than its
// field can hold (19 bytes for the name, 30 for the others) throws
// std::invalid_argument.
std::string forumRecord(std::string_view name, std::string_view areaListPath, std::string_view uploadDir,
                        std::string_view uploadListPath);

// The record with the length byte of one field replaced.
std::string withLengthByte(std::string record, ForumField field, unsigned char length);

}  // namespace ordeline::testing
