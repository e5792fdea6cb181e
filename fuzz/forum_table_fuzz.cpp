// The forum data file: any bytes as FORUMS.DAT, loaded into the forum
// table, which must then hold exactly what the records say, in fields of
// their fixed widths, with the repeated paths blanked.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "forum/forum_record.h"
#include "forum/forum_table.h"
#include "fuzz_support.h"
#include "dos/dos_path.h"
#include "text/failure.h"

namespace ordeline::fuzz {
namespace {

// The end of the last field read in a record (the uploads list path).
constexpr std::size_t lastReadEnd =
    forumFieldPlace(ForumField::uploadListPath).offset + forumFieldPlace(ForumField::uploadListPath).size;

// What a field of record `k` holds, read straight from the bytes: a length
// byte, at most size - 1 bytes behind it (zero bytes past the end of the
// file), blank-padded.
std::string expectedField(std::string_view file, std::size_t k, ForumField field) {
  ForumFieldPlace place = forumFieldPlace(field);
  std::size_t at = k * forumRecordSize + place.offset;
  auto byteAt = [&](std::size_t i) { return i < file.size() ? file[i] : '\0'; };
  std::size_t length = static_cast<unsigned char>(byteAt(at));
  if (length > place.size - 1) length = place.size - 1;
  std::string value;
  for (std::size_t i = 0; i < length; ++i) value += byteAt(at + 1 + i);
  value.resize(place.size, ' ');
  return value;
}

// A record is read while the previous one's last read field was whole.
std::size_t expectedCount(std::size_t fileSize) {
  std::size_t count = 1;
  while (count < loadableForums && fileSize >= (count - 1) * forumRecordSize + lastReadEnd) ++count;
  return count;
}

bool allBlank(const std::string& field) { return field.find_first_not_of(' ') == std::string::npos; }
bool allZero(const std::string& field) { return field.find_first_not_of('\0') == std::string::npos; }

void checkWidths(const ForumRecord& slot) {
  require(slot.name.size() == 20, "name is not 20 bytes wide");
  require(slot.areaListPath.size() == 31, "areaListPath is not 31 bytes wide");
  require(slot.uploadDir.size() == 31, "uploadDir is not 31 bytes wide");
  require(slot.uploadListPath.size() == 31, "uploadListPath is not 31 bytes wide");
}

// A path field keeps its value unless a lower slot holds the same one.
void checkPath(const ForumTable& table, std::string_view file, std::size_t k, ForumField column,
               std::string ForumRecord::*field) {
  std::string expected = expectedField(file, k, column);
  const std::string& loaded = table.slots[k].*field;
  if (loaded == expected) {
    for (std::size_t j = 0; j < k; ++j) {
      require(expectedField(file, j, column) != expected || allBlank(expected), "a repeated path was not blanked",
              expected);
    }
    return;
  }
  require(allBlank(loaded), "a path field holds neither its value nor blanks", loaded);
  bool repeated = false;
  for (std::size_t j = 0; j < k; ++j) repeated = repeated || expectedField(file, j, column) == expected;
  require(repeated, "a path that no lower slot holds was blanked", expected);
}

}  // namespace
}  // namespace ordeline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordeline;
  using namespace ordeline::fuzz;
  const HostPath& dir = scratchDir();
  std::string_view file(reinterpret_cast<const char*>(data), size);
  writeBytes(joinedPath(dir, "FORUMS.DAT"), file);

  DosPaths paths({}, dir);
  // Kept between inputs only to spare allocations: loading starts afresh.
  static ForumTable table;
  static ForumTable again;
  std::size_t count = 0;
  try {
    count = loadForumTable(table, paths, "FORUMS.DAT");
  } catch (const Failure& failure) {
    broken("a readable forum data file failed to load", failure.what());
  }

  require(count == expectedCount(size), "wrong number of forums loaded");
  for (std::size_t k = 0; k < forumSlots; ++k) {
    const ForumRecord& slot = table.slots[k];
    checkWidths(slot);
    if (k >= count) {
      require(allZero(slot.name) && allZero(slot.areaListPath) && allZero(slot.uploadDir) &&
                  allZero(slot.uploadListPath),
              "a slot beyond the loaded ones is not all zero bytes");
      continue;
    }
    require(slot.name == expectedField(file, k, ForumField::name), "name differs from the record", slot.name);
    require(slot.uploadListPath == expectedField(file, k, ForumField::uploadListPath),
            "uploadListPath differs from the record", slot.uploadListPath);
    checkPath(table, file, k, ForumField::areaListPath, &ForumRecord::areaListPath);
    checkPath(table, file, k, ForumField::uploadDir, &ForumRecord::uploadDir);
  }

  // Blanking again changes nothing, for the loaded count or any other,
  // including counts beyond the table.
  again = table;
  std::size_t otherCount = size == 0 ? 0 : data[size - 1];
  blankDuplicates(again, count);
  blankDuplicates(again, otherCount);
  for (std::size_t k = 0; k < forumSlots; ++k) {
    checkWidths(again.slots[k]);
    if (k < count) {
      require(again.slots[k].areaListPath == table.slots[k].areaListPath, "blanking twice changed an area list path");
      require(again.slots[k].uploadDir == table.slots[k].uploadDir, "blanking twice changed an upload directory");
    }
  }
  return 0;
}
