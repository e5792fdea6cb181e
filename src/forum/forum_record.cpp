/*
 * Reads and writes length-prefixed fields inside a record held in memory. Reading cuts an overlong
 * stored length to the bytes at hand, while writing refuses an overlong value. A length byte over
 * its field's capacity can therefore only be set through the function that changes that byte
 * alone.
 */
#include "forum/forum_record.h"

#include <stdexcept>

namespace ordeline {

std::string_view forumFieldValue(std::string_view fieldBytes) {
  if (fieldBytes.empty()) return {};
  std::size_t length = static_cast<unsigned char>(fieldBytes[0]);
  if (length > fieldBytes.size() - 1) length = fieldBytes.size() - 1;
  // The view points into the caller's bytes and is valid only as long as they are.
  return fieldBytes.substr(1, length);
}

std::string_view forumFieldValue(std::string_view record, ForumField field) {
  ForumFieldPlace place = forumFieldPlace(field);
  return forumFieldValue(record.substr(place.offset, place.size));
}

void putForumField(std::string& record, ForumField field, std::string_view value) {
  // Checked before anything is written, so a throw leaves the record unchanged.
  if (value.size() > forumFieldCapacity(field)) {
    throw std::invalid_argument("a forum field value over its field: " + std::string(value));
  }
  ForumFieldPlace place = forumFieldPlace(field);
  record.at(place.offset) = static_cast<char>(value.size());
  record.replace(place.offset + 1, value.size(), value);
}

std::string forumRecordOf(std::string_view name, std::string_view areaListPath, std::string_view uploadDir,
                          std::string_view uploadListPath) {
  std::string record(forumRecordSize, '\0');
  // The order must match forumFields, as the loop pairs the two by index.
  const std::array<std::string_view, forumFields.size()> values = {name, areaListPath, uploadDir, uploadListPath};
  for (std::size_t i = 0; i < forumFields.size(); ++i) putForumField(record, forumFields[i], values[i]);
  return record;
}

void putForumLengthByte(std::string& record, ForumField field, unsigned char length) {
  record.at(forumFieldPlace(field).offset) = static_cast<char>(length);
}

}  // namespace ordeline
