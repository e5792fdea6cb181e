#include "support/forum_file.h"

#include <stdexcept>

namespace ordeline::testing {

namespace {

std::size_t fieldSize(ForumField field) { return field == ForumField::name ? 20 : 31; }

void putField(std::string& record, ForumField field, std::string_view value) {
  std::size_t size = fieldSize(field);
  if (value.size() > size - 1) throw std::invalid_argument("forum field value too long: " + std::string(value));
  std::size_t at = forumFieldOffset(field);
  record[at] = static_cast<char>(value.size());
  record.replace(at + 1, value.size(), value);
  record.replace(at + 1 + value.size(), size - 1 - value.size(), std::string(size - 1 - value.size(), '#'));
}

}  // namespace

std::size_t forumFieldOffset(ForumField field) {
  switch (field) {
    case ForumField::name: return 0;
    case ForumField::areaListPath: return 145;
    case ForumField::uploadDir: return 209;
    case ForumField::uploadListPath: return 241;
  }
  throw std::invalid_argument("unknown forum field");
}

std::string forumRecord(std::string_view name, std::string_view areaListPath, std::string_view uploadDir,
                        std::string_view uploadListPath) {
  std::string record(forumRecordSize, '*');
  putField(record, ForumField::name, name);
  putField(record, ForumField::areaListPath, areaListPath);
  putField(record, ForumField::uploadDir, uploadDir);
  putField(record, ForumField::uploadListPath, uploadListPath);
  return record;
}

std::string withLengthByte(std::string record, ForumField field, unsigned char length) {
  record.at(forumFieldOffset(field)) = static_cast<char>(length);
  return record;
}

}  // namespace ordeline::testing
