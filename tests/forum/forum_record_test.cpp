/*
 * Pins the byte layout of one forum record and the helpers that read and write it. A field is a
 * length byte followed by room for its characters, 19 for the name and 30 for a path. Reading
 * trusts the length byte up to that room, while writing refuses a value that exceeds it. Both
 * directions are held against a record put together from literal offsets, so an error shared by
 * reader and writer cannot hide.
 */
#include "forum/forum_record.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ordeline {
namespace {

// A record made byte by byte at the board's offsets, not through the layout
// under test; `filler` stands in every byte the run never reads.
std::string handMadeRecord(char filler = '~') {
  std::string record(273, filler);
  // Sets the length byte, then overwrites as many bytes as the text has, so the record keeps its
  // 273 bytes and the filler behind a short value survives.
  auto put = [&](std::size_t at, std::string_view text) {
    record[at] = static_cast<char>(text.size());
    record.replace(at + 1, text.size(), text);
  };
  put(0, "General Chat");
  put(145, "C:\\BBS\\AREAS\\GENERAL.ARE");
  put(209, "C:\\BBS\\UPLOADS\\GENERAL");
  // The last field takes bytes 241 to 271, its length byte and 30 characters. Byte 272 ends the
  // record and belongs to no field.
  put(241, "C:\\BBS\\LISTS\\GENERAL.LST");
  return record;
}

TEST(ForumRecordTest, FieldsSitWhereTheBoardKeepsThem) {
  const std::string record = handMadeRecord();
  EXPECT_EQ(forumFieldValue(record, ForumField::name), "General Chat");
  EXPECT_EQ(forumFieldValue(record, ForumField::areaListPath), "C:\\BBS\\AREAS\\GENERAL.ARE");
  EXPECT_EQ(forumFieldValue(record, ForumField::uploadDir), "C:\\BBS\\UPLOADS\\GENERAL");
  EXPECT_EQ(forumFieldValue(record, ForumField::uploadListPath), "C:\\BBS\\LISTS\\GENERAL.LST");

  std::string written(forumRecordSize, '~');
  putForumField(written, ForumField::name, "General Chat");
  putForumField(written, ForumField::areaListPath, "C:\\BBS\\AREAS\\GENERAL.ARE");
  putForumField(written, ForumField::uploadDir, "C:\\BBS\\UPLOADS\\GENERAL");
  putForumField(written, ForumField::uploadListPath, "C:\\BBS\\LISTS\\GENERAL.LST");
  // Equality covers the filler too: writing a field touches its length byte and its characters and
  // nothing behind them.
  EXPECT_EQ(written, record);
  EXPECT_EQ(forumRecordOf("General Chat", "C:\\BBS\\AREAS\\GENERAL.ARE", "C:\\BBS\\UPLOADS\\GENERAL",
                          "C:\\BBS\\LISTS\\GENERAL.LST"),
            handMadeRecord('\0'));
}

TEST(ForumRecordTest, LengthByteTakesThatManyCharactersButNoMoreThanTheFieldHolds) {
  std::string record = handMadeRecord();
  struct Case {
    const char* label;
    ForumField field;
    std::size_t at;
    unsigned char length;
    std::string value;
  };
  // "General Chat" has 12 characters, so length 14 adds two filler bytes and 19 adds seven. The
  // list path has 24, so a length of 31, cut to 30, adds six.
  const std::vector<Case> cases = {
      {"0 gives nothing", ForumField::uploadDir, 209, 0, ""},
      {"fewer than the value", ForumField::name, 0, 7, "General"},
      {"past the value takes the bytes behind it", ForumField::name, 0, 14, "General Chat~~"},
      {"19 is the whole name field", ForumField::name, 0, 19, "General Chat~~~~~~~"},
      {"200 is cut to the name's 19", ForumField::name, 0, 200, "General Chat~~~~~~~"},
      {"31 is cut to a path's 30", ForumField::uploadListPath, 241, 31, "C:\\BBS\\LISTS\\GENERAL.LST~~~~~~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string changed = record;
    // Where char is signed, 200 is stored as a negative value; the reader has to take it as
    // unsigned to arrive at 19.
    changed[c.at] = static_cast<char>(c.length);
    EXPECT_EQ(forumFieldValue(changed, c.field), c.value);
    std::string viaHelper = record;
    putForumLengthByte(viaHelper, c.field, c.length);
    EXPECT_EQ(viaHelper, changed);
  }
  // Bytes cut short by the end of a file read as far as they go.
  EXPECT_EQ(forumFieldValue(std::string_view("\x05" "AB")), "AB");
  EXPECT_EQ(forumFieldValue(std::string_view()), "");
}

TEST(ForumRecordTest, AValueOverItsFieldIsRefused) {
  std::string record(forumRecordSize, '\0');
  EXPECT_NO_THROW(putForumField(record, ForumField::name, std::string(19, 'N')));
  EXPECT_THROW(putForumField(record, ForumField::name, std::string(20, 'N')), std::invalid_argument);
  EXPECT_NO_THROW(putForumField(record, ForumField::uploadDir, std::string(30, 'U')));
  EXPECT_THROW(putForumField(record, ForumField::uploadDir, std::string(31, 'U')), std::invalid_argument);
  // The refused 20 characters left no trace: the length byte is still 19 (0x13), with the value
  // written before it.
  EXPECT_EQ(record.substr(0, 20), "\x13" + std::string(19, 'N'));
}

}  // namespace
}  // namespace ordeline
