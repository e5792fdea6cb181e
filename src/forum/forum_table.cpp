#include "forum/forum_table.h"

#include <cstdint>

#include "text/text.h"
#include "dos/record_file.h"

namespace ordeline {

namespace {

// A field that reaches past the end of the file reads zero bytes there.
std::string readField(RecordFile& file, std::uint64_t recordStart, ForumField field) {
  ForumFieldPlace place = forumFieldPlace(field);
  std::string bytes = readRecord(file, recordStart + place.offset, place.size);
  return fitField(forumFieldValue(bytes), place.size);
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
    std::uint64_t start = std::uint64_t{forumRecordSize} * k;
    ForumRecord& slot = table.slots[k];
    slot.name = readField(file, start, ForumField::name);
    slot.areaListPath = readField(file, start, ForumField::areaListPath);
    slot.uploadDir = readField(file, start, ForumField::uploadDir);
    slot.uploadListPath = readField(file, start, ForumField::uploadListPath);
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
