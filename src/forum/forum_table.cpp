#include "forum/forum_table.h"

#include <cstdint>

#include "platform/text.h"
#include "platform/text_file.h"

namespace ordeline {

namespace {

constexpr std::uint64_t recordSize = 273;

// Where each of the four read fields sits in a record and how wide it is;
// the field's first byte is the length byte.
struct FieldPlace {
  std::uint64_t offset;
  std::size_t size;
};
constexpr FieldPlace namePlace{0, 20};
constexpr FieldPlace areaListPlace{145, 31};
constexpr FieldPlace uploadDirPlace{209, 31};
constexpr FieldPlace uploadListPlace{241, 31};

// The value is the first L bytes after the length byte, but never more than
// the field holds; whatever stands behind it is ignored.
std::string readField(RecordFile& file, std::uint64_t recordStart, FieldPlace place) {
  std::string bytes = readRecord(file, recordStart + place.offset, place.size);
  if (bytes.empty()) return fitField("", place.size);
  std::size_t length = static_cast<unsigned char>(bytes[0]);
  if (length > bytes.size() - 1) length = bytes.size() - 1;
  return fitField(std::string_view(bytes).substr(1, length), place.size);
}

}  // namespace

std::size_t loadForumTable(ForumTable& table, DosPaths& paths, std::string_view forumFileName) {
  table = ForumTable{};
  RecordFile file = openRecords(paths, forumFileName);
  std::size_t k = 0;
  // The end indicator only reflects the last read of the previous record
  // (its uploads list path), so a record read wholly past the end of a file
  // of whole records still makes a slot of empty values.
  while (!atEnd(file) && k < loadableForums) {
    std::uint64_t start = recordSize * k;
    ForumRecord& slot = table.slots[k];
    slot.name = readField(file, start, namePlace);
    slot.areaListPath = readField(file, start, areaListPlace);
    slot.uploadDir = readField(file, start, uploadDirPlace);
    slot.uploadListPath = readField(file, start, uploadListPlace);
    ++k;
  }
  closeFile(file);
  blankDuplicates(table, k);
  return k;
}

void blankDuplicates(ForumTable& table, std::size_t count) {
  if (count > forumSlots) count = forumSlots;
  // Slot i is only compared with lower slots, which are still unchanged, so
  // the lowest slot naming a value keeps it.
  for (std::size_t i = count; i-- > 1;) {
    ForumRecord& slot = table.slots[i];
    for (std::size_t j = i; j-- > 0;) {
      const ForumRecord& lower = table.slots[j];
      if (slot.areaListPath == lower.areaListPath) slot.areaListPath = fitField("", slot.areaListPath.size());
      if (slot.uploadDir == lower.uploadDir) slot.uploadDir = fitField("", slot.uploadDir.size());
    }
  }
}

}  // namespace ordeline
