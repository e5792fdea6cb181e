/*
 * Builds forum records for fixtures by filling a whole record with '*' and then laying each field
 * over it, with '#' in the bytes its value leaves free.
 */
#include "support/forum_file.h"

namespace ordeline::testing {

namespace {

void putField(std::string& record, ForumField field, std::string_view value) {
  putForumField(record, field, value);
  ForumFieldPlace place = forumFieldPlace(field);
  // One byte of the field is the length byte. A 20-byte field holding 4 letters leaves 15 to fill.
  // The subtraction is unsigned, so the value must fit the field.
  std::size_t unused = place.size - 1 - value.size();
  record.replace(place.offset + 1 + value.size(), unused, std::string(unused, '#'));
}

}  // namespace

std::string forumRecord(std::string_view name, std::string_view areaListPath, std::string_view uploadDir,
                        std::string_view uploadListPath) {
  std::string record(forumRecordSize, '*');
  const std::string_view values[] = {name, areaListPath, uploadDir, uploadListPath};
  // The field's enum value picks its text, so `values` must keep the order of ForumField.
  for (ForumField field : forumFields) putField(record, field, values[static_cast<std::size_t>(field)]);
  return record;
}

std::string withLengthByte(std::string record, ForumField field, unsigned char length) {
  putForumLengthByte(record, field, length);
  return record;
}

}  // namespace ordeline::testing
