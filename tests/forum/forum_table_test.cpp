/*
 * Checks how loadForumTable turns the forum data file into table slots and what count it returns.
 * Values are stored at a fixed width, padded with blanks to 20 for a name and 31 for a path, while
 * slots beyond the count stay filled with zero bytes. At most 50 slots are loaded, and after them
 * blankDuplicates empties area lists and upload directories that a lower slot already holds. The
 * tests write a file into a temporary directory, load it and compare slots by their exact stored
 * text.
 */
#include "forum/forum_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/failure.h"
#include "support/forum_file.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::ForumField;
using testing::forumRecord;
using testing::forumRecordSize;
using testing::TempDir;
using testing::withLengthByte;

// Blanks and zero bytes mean different things here: blanks are a value that was loaded and is
// empty, zeros are a slot that loading never reached.
std::string blanks(std::size_t count) { return std::string(count, ' '); }
std::string zeros(std::size_t count) { return std::string(count, '\0'); }
// The text as a blank-padded field of that width (never cut: a fixture
// that needs cutting is wrong).
std::string padded(std::string text, std::size_t width) {
  EXPECT_LE(text.size(), width) << text;
  text.resize(width, ' ');
  return text;
}

// The record of forum n: every field distinct, so a read at the wrong place
// or into the wrong slot shows.
std::string numberedRecord(std::size_t n) {
  // For n = 7 this gives "FORUM 7", "C:\AREAS\A7.LST", "C:\UP7\" and "C:\LISTS\U7.LST". With no
  // value shared between records, the emptying of duplicates cannot touch them.
  std::string tag = std::to_string(n);
  return forumRecord("FORUM " + tag, "C:\\AREAS\\A" + tag + ".LST", "C:\\UP" + tag + "\\",
                     "C:\\LISTS\\U" + tag + ".LST");
}

std::string wholeRecords(std::size_t count) {
  std::string bytes;
  for (std::size_t n = 0; n < count; ++n) bytes += numberedRecord(n);
  return bytes;
}

// Takes the values as stored, padding included; the caller pads them.
void expectSlot(const ForumTable& table, std::size_t slot, const std::string& name, const std::string& areaListPath,
                const std::string& uploadDir, const std::string& uploadListPath) {
  SCOPED_TRACE("slot " + std::to_string(slot));
  const ForumRecord& record = table.slots[slot];
  EXPECT_EQ(record.name, name);
  EXPECT_EQ(record.areaListPath, areaListPath);
  EXPECT_EQ(record.uploadDir, uploadDir);
  EXPECT_EQ(record.uploadListPath, uploadListPath);
}

void expectNumberedSlot(const ForumTable& table, std::size_t n) {
  std::string tag = std::to_string(n);
  expectSlot(table, n, padded("FORUM " + tag, 20), padded("C:\\AREAS\\A" + tag + ".LST", 31),
             padded("C:\\UP" + tag + "\\", 31), padded("C:\\LISTS\\U" + tag + ".LST", 31));
}

void expectBlankSlot(const ForumTable& table, std::size_t slot) {
  expectSlot(table, slot, blanks(20), blanks(31), blanks(31), blanks(31));
}

// Stops at the first slot that is not all zeros, so a load that ran too far gives one failure and
// not one for each slot behind it.
void expectUnloadedFrom(const ForumTable& table, std::size_t first) {
  for (std::size_t slot = first; slot < forumSlots; ++slot) {
    const ForumRecord& record = table.slots[slot];
    if (record.name != zeros(20) || record.areaListPath != zeros(31) || record.uploadDir != zeros(31) ||
        record.uploadListPath != zeros(31)) {
      ADD_FAILURE() << "slot " << slot << " was touched";
      return;
    }
  }
}

class ForumTableTest : public ::testing::Test {
 protected:
  // Writes the forum data file and loads it; the paths are made after the
  // file exists so that their directory cache sees it.
  std::size_t load(const std::string& bytes) {
    testing::writeBytes(dir / "FORUMS.DAT", bytes);
    paths.emplace(DriveMap{}, testing::hostPathOf(dir.path()));
    return loadForumTable(table, *paths, "FORUMS.DAT");
  }

  TempDir dir;
  std::optional<DosPaths> paths;
  ForumTable table;
};

TEST_F(ForumTableTest, CountFollowsTheLastReadOfThePreviousRecord) {
  struct Case {
    const char* label;
    std::string bytes;
    std::size_t count;
  };
  // Another slot is begun as long as the record before it was read to the end of its last field,
  // and never beyond 50. So 3 whole records give 4, the fourth being empty, and an empty file
  // gives 1. A record cut at byte 100 or 250 is the last one and gives 3. From 49 whole records on
  // the count stays at 50.
  const std::vector<Case> cases = {
      {"empty file", "", 1},
      {"3 whole records", wholeRecords(3), 4},
      {"3 records, the last without its final byte", wholeRecords(3).substr(0, 3 * forumRecordSize - 1), 4},
      {"3 records, the last cut inside its uploads list path", wholeRecords(3).substr(0, 2 * forumRecordSize + 250), 3},
      {"3 records, the last cut after its name", wholeRecords(3).substr(0, 2 * forumRecordSize + 100), 3},
      {"49 whole records", wholeRecords(49), 50},
      {"50 records, the last without its final byte", wholeRecords(50).substr(0, 50 * forumRecordSize - 1), 50},
      {"50 whole records", wholeRecords(50), 50},
      {"60 whole records", wholeRecords(60), 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A directory, paths and table for each case: neither a cached directory nor slots from the
    // case before can affect the count.
    TempDir caseDir;
    testing::writeBytes(caseDir / "FORUMS.DAT", c.bytes);
    DosPaths casePaths(DriveMap{}, testing::hostPathOf(caseDir.path()));
    ForumTable caseTable;
    EXPECT_EQ(loadForumTable(caseTable, casePaths, "FORUMS.DAT"), c.count);
    expectUnloadedFrom(caseTable, c.count);
  }
}

TEST_F(ForumTableTest, WholeRecordsLoadTheirValuesAndOneEmptySlot) {
  ASSERT_EQ(load(wholeRecords(3)), 4u);
  for (std::size_t n = 0; n < 3; ++n) expectNumberedSlot(table, n);
  // The slot begun at the end of the file holds blanks, not zeros: it counts as loaded.
  expectBlankSlot(table, 3);
  expectUnloadedFrom(table, 4);
}

TEST_F(ForumTableTest, FiftyRecordsLeaveSlotsFiftyToTwoHundredAlone) {
  // Ten records more than are loaded: the ones from 50 on must not reach the table, although it
  // has slots for them.
  ASSERT_EQ(load(wholeRecords(60)), 50u);
  for (std::size_t n = 0; n < 50; ++n) expectNumberedSlot(table, n);
  expectUnloadedFrom(table, 50);
}

TEST_F(ForumTableTest, LoadingStartsFromAnEmptyTable) {
  // Both left-overs lie beyond the 3 slots this load fills, so they vanish only if the table is
  // cleared as a whole first.
  table.slots[7].name = "LEFT OVER";
  table.slots[120].uploadDir = "C:\\OLD\\";
  ASSERT_EQ(load(wholeRecords(2)), 3u);
  expectUnloadedFrom(table, 3);
}

TEST_F(ForumTableTest, RecordWithoutItsFinalByteIsWhole) {
  // The uploads list path starts at 241 and takes 31 bytes, so it ends one byte before the
  // 273-byte record does. Losing that last byte costs no value, and the record still counts as
  // read to its end.
  ASSERT_EQ(load(wholeRecords(3).substr(0, 3 * forumRecordSize - 1)), 4u);
  for (std::size_t n = 0; n < 3; ++n) expectNumberedSlot(table, n);
  expectBlankSlot(table, 3);
}

TEST_F(ForumTableTest, RecordCutInsideItsUploadsListPathKeepsZeroBytes) {
  std::string last = forumRecord("LAST", "C:\\BBS\\LAST.LST", "C:\\LAST\\", "C:\\BBS\\UPLOADS\\UPLOADS.LST");
  // The uploads list path starts at 241: its length byte and 8 characters
  // are there, the other 18 of its 26 are missing.
  ASSERT_EQ(load(wholeRecords(2) + last.substr(0, 250)), 3u);
  expectNumberedSlot(table, 0);
  expectNumberedSlot(table, 1);
  // The length byte, 26, still decides the length of the value: 8 characters that were read, 18
  // zero bytes for the missing ones, then 5 blanks of padding make 31. This differs from
  // forumFieldValue, which returns just the characters that are there.
  expectSlot(table, 2, padded("LAST", 20), padded("C:\\BBS\\LAST.LST", 31), padded("C:\\LAST\\", 31),
             "C:\\BBS\\U" + zeros(18) + blanks(5));
  expectUnloadedFrom(table, 3);
}

TEST_F(ForumTableTest, LengthByteTakesThatManyBytesUpToTheField) {
  const std::string thirty = "C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0";
  ASSERT_EQ(thirty.size(), 30u);
  struct Case {
    const char* label;
    ForumField field;
    std::string value;
    unsigned char length;
    std::string stored;
  };
  // A full path of 30 characters still ends in one blank, as the stored width is 31. The three "#"
  // in the last case are the fixture's filler: "C:\X" has 4 characters and the length byte asks
  // for 7.
  const std::vector<Case> cases = {
      {"0 gives an empty value", ForumField::areaListPath, thirty, 0, blanks(31)},
      {"200 is cut to the 30 bytes a path holds", ForumField::areaListPath, thirty, 200, thirty + " "},
      {"255 is cut to the 19 bytes a name holds", ForumField::name, "NINETEEN CHARACTERS", 255,
       "NINETEEN CHARACTERS "},
      {"5 takes the first 5", ForumField::uploadDir, thirty, 5, padded("C:\\AB", 31)},
      {"past the value takes the bytes behind it", ForumField::uploadListPath, "C:\\X", 7,
       padded("C:\\X###", 31)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The value goes into the field under test and the others get one distinct letter each, so a
    // value read from the wrong field would show.
    std::string other = forumRecord(c.field == ForumField::name ? c.value : "N",
                                    c.field == ForumField::areaListPath ? c.value : "A",
                                    c.field == ForumField::uploadDir ? c.value : "U",
                                    c.field == ForumField::uploadListPath ? c.value : "L");
    TempDir caseDir;
    testing::writeBytes(caseDir / "FORUMS.DAT", withLengthByte(other, c.field, c.length));
    DosPaths casePaths(DriveMap{}, testing::hostPathOf(caseDir.path()));
    ForumTable caseTable;
    // One whole record, and the empty slot after it.
    ASSERT_EQ(loadForumTable(caseTable, casePaths, "FORUMS.DAT"), 2u);
    const ForumRecord& slot = caseTable.slots[0];
    switch (c.field) {
      case ForumField::name: EXPECT_EQ(slot.name, c.stored); break;
      case ForumField::areaListPath: EXPECT_EQ(slot.areaListPath, c.stored); break;
      case ForumField::uploadDir: EXPECT_EQ(slot.uploadDir, c.stored); break;
      case ForumField::uploadListPath: EXPECT_EQ(slot.uploadListPath, c.stored); break;
    }
  }
}

TEST_F(ForumTableTest, RepeatedAreaListsAndUploadDirsAreEmptiedInHigherSlots) {
  std::string bytes;
  bytes += forumRecord("ZERO", "C:\\A0.LST", "C:\\UP0\\", "C:\\UP0\\U.LST");
  bytes += forumRecord("ONE", "", "C:\\SHARED\\", "C:\\SHARED\\ONE.LST");
  bytes += forumRecord("TWO", "C:\\BBS\\AREAS.LST", "C:\\UP2\\", "C:\\UP2\\U.LST");
  // Letter case and a leading blank make different values.
  bytes += forumRecord("THREE", "c:\\bbs\\areas.lst", "c:\\shared\\", "C:\\UP3\\U.LST");
  bytes += forumRecord("FOUR", " C:\\BBS\\AREAS.LST", "C:\\SHARED\\", "C:\\SHARED\\TWO.LST");
  bytes += forumRecord("FIVE", "C:\\BBS\\AREAS.LST", "C:\\UP5\\", "C:\\UP5\\U.LST");
  // Trailing blanks do not; name and uploads list path are never compared.
  bytes += forumRecord("ZERO", "C:\\BBS\\AREAS.LST  ", "C:\\SHARED\\ ", "C:\\SHARED\\ONE.LST");
  // Seven records and the empty slot behind them.
  ASSERT_EQ(load(bytes), 8u);

  expectSlot(table, 0, padded("ZERO", 20), padded("C:\\A0.LST", 31), padded("C:\\UP0\\", 31),
             padded("C:\\UP0\\U.LST", 31));
  expectSlot(table, 1, padded("ONE", 20), blanks(31), padded("C:\\SHARED\\", 31), padded("C:\\SHARED\\ONE.LST", 31));
  expectSlot(table, 2, padded("TWO", 20), padded("C:\\BBS\\AREAS.LST", 31), padded("C:\\UP2\\", 31),
             padded("C:\\UP2\\U.LST", 31));
  expectSlot(table, 3, padded("THREE", 20), padded("c:\\bbs\\areas.lst", 31), padded("c:\\shared\\", 31),
             padded("C:\\UP3\\U.LST", 31));
  // The leading blank saves the area list, but the upload directory repeats slot 1 and is emptied.
  // The uploads list path stays even without its directory.
  expectSlot(table, 4, padded("FOUR", 20), padded(" C:\\BBS\\AREAS.LST", 31), blanks(31),
             padded("C:\\SHARED\\TWO.LST", 31));
  expectSlot(table, 5, padded("FIVE", 20), blanks(31), padded("C:\\UP5\\", 31), padded("C:\\UP5\\U.LST", 31));
  expectSlot(table, 6, padded("ZERO", 20), blanks(31), blanks(31), padded("C:\\SHARED\\ONE.LST", 31));
  expectBlankSlot(table, 7);
}

TEST(BlankDuplicatesTest, LowestSlotKeepsTheValueAndOnlyCountedSlotsTakePart) {
  ForumTable table;
  // Gives five slots the form that loading leaves, with blanks at full width, since
  // blankDuplicates is called here without a load.
  for (std::size_t slot = 0; slot < 5; ++slot) {
    table.slots[slot].name = blanks(20);
    table.slots[slot].areaListPath = blanks(31);
    table.slots[slot].uploadDir = blanks(31);
    table.slots[slot].uploadListPath = blanks(31);
  }
  const std::string shared = padded("C:\\BBS\\SHARED.LST", 31);
  table.slots[1].areaListPath = shared;
  table.slots[3].areaListPath = shared;
  table.slots[4].areaListPath = shared;
  table.slots[4].uploadDir = shared;  // the columns are not compared with each other
  const std::string first = padded("C:\\UPLOADS\\", 31);
  table.slots[0].uploadDir = first;
  table.slots[1].uploadDir = first;

  // A count of 4 covers slots 0 to 3: slot 3 loses its repeat of slot 1, and slot 4 keeps the same
  // text.
  blankDuplicates(table, 4);
  EXPECT_EQ(table.slots[1].areaListPath, shared);
  EXPECT_EQ(table.slots[3].areaListPath, blanks(31));
  EXPECT_EQ(table.slots[4].areaListPath, shared) << "slot 4 is beyond the count";
  EXPECT_EQ(table.slots[0].uploadDir, first);
  EXPECT_EQ(table.slots[1].uploadDir, blanks(31));

  // Works on the table as the first call left it. Slot 1 still holds the value, so slot 4, now
  // counted, gives it up, but keeps the same text as its upload directory.
  blankDuplicates(table, 5);
  EXPECT_EQ(table.slots[1].areaListPath, shared);
  EXPECT_EQ(table.slots[4].areaListPath, blanks(31));
  EXPECT_EQ(table.slots[4].uploadDir, shared);
}

TEST_F(ForumTableTest, MissingFileFails) {
  // The paths are made here because load() would write a forum file first. A missing forum file
  // throws, whereas a missing area list is created and taken as empty.
  paths.emplace(DriveMap{}, testing::hostPathOf(dir.path()));
  EXPECT_THROW(loadForumTable(table, *paths, "NOFORUMS.DAT"), Failure);
}

}  // namespace
}  // namespace ordeline
