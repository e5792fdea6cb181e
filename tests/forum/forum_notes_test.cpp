/*
 * Checks what forumNotes says about each of the four fields of a forum record: the host path a
 * value leads to, or why the run would skip, shorten or fail on it. The fixture builds a small
 * board in a temporary directory, maps it as drive C: and hands the bytes of one or more records
 * to forumNotes together with those paths. Each result is compared through the field's index: 0
 * name, 1 area list, 2 upload directory, 3 uploads list. A field that needs no remark has an empty
 * list of notes.
 */
#include "forum/forum_notes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forum/forum_record.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using namespace std::string_literals;
using testing::TempDir;
using Notes = std::vector<std::string>;

// Records as the text gives them without bytes lines.
std::string record(std::string_view name, std::string_view areaList, std::string_view uploadDir,
                   std::string_view uploadList) {
  return forumRecordOf(name, areaList, uploadDir, uploadList);
}

// Drive C: is c/ of a board with one area list, one upload directory and
// no list yet.
class ForumNotesTest : public ::testing::Test {
 protected:
  // The tree comes first and the paths after it: DosPaths caches directories, so folders made
  // later could go unseen. Only C: is mapped, which lets a test use D: as an unknown drive.
  ForumNotesTest() {
    std::filesystem::create_directories(dir / "c" / "BBS" / "UPLOADS" / "GEN");
    std::filesystem::create_directories(dir / "c" / "BBS" / "LISTS");
    testing::writeBytes(dir / "c" / "BBS" / "GENERAL.ARE", "");
    paths.emplace(DriveMap{{'C', testing::hostPathOf(dir / "c")}}, testing::hostPathOf(dir.path()));
  }

  std::vector<ForumNotes> notesOf(const std::string& file) { return forumNotes(file, *paths); }
  // The name must not start with a slash: joining an absolute path would drop the part before it.
  std::string host(std::string_view relative) const { return testing::hostPathOf(dir.path() / "c" / std::string(relative)); }

  TempDir dir;
  // Optional so that it can be made in the constructor's body, once the tree stands. Declared
  // after dir, it is also destroyed before the directory goes.
  std::optional<DosPaths> paths;
};

TEST_F(ForumNotesTest, EachPathShowsWhereTheRunFindsIt) {
  std::vector<ForumNotes> notes =
      notesOf(record("General", "C:\\BBS\\general.are", "C:\\BBS\\UPLOADS\\GEN", "C:\\BBS\\LISTS\\GEN.LST") +
              record("Elsewhere", "D:\\AREAS\\X.ARE", "C:\\BBS\\NOPE\\", "C:\\BBS\\LISTS\\OTHER.LST"));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].fields[0], Notes{});
  // The record says general.are and the note GENERAL.ARE: the path is shown as the host spells it.
  EXPECT_EQ(notes[0].fields[1], Notes{"host path: " + host("BBS/GENERAL.ARE")});
  EXPECT_EQ(notes[0].fields[2], Notes{"host path: " + host("BBS/UPLOADS/GEN")});
  // A list that is missing from an existing directory still has a host path. A missing directory,
  // as in the second record, gives none, and the note names just the part that was not found.
  EXPECT_EQ(notes[0].fields[3],
            Notes{"host path: " + host("BBS/LISTS/GEN.LST") + " (not there yet: the run creates it)"});
  EXPECT_EQ(notes[1].fields[1], Notes{"no host path: drive D: is not mapped"});
  EXPECT_EQ(notes[1].fields[2], Notes{"no host path: no such directory \"NOPE\""});
}

TEST_F(ForumNotesTest, FieldsTheRunWouldNotTakeAreNamed) {
  std::string longName = record("Nineteen characters", "", "", "");
  // The name fills its field exactly, so a length byte of 200 can only be cut back to 19.
  putForumLengthByte(longName, ForumField::name, 200);
  // Byte 0 comes first, so the length, 19, must be given or the text would be empty. Two cases
  // below use this record, one for the directory and one for the list that depends on it.
  std::string zeroDir = record("Zero", "", std::string("\0C:\\BBS\\UPLOADS\\GEN", 19), "C:\\BBS\\LISTS\\Z.LST");
  struct Case {
    const char* label;
    std::string record;
    ForumField field;
    Notes notes;
  };
  // A bad name yields two notes, one for the refused character and one for the host path. The
  // first escapes a quote and the second shows it as it stands. Leading blanks are skipped before
  // the test for byte 0, so two blanks, byte 0 and "X" count as none. Texts with a byte 0 inside
  // need the s suffix or a length, or they would end there.
  const std::vector<Case> cases = {
      {"length byte over the name", longName, ForumField::name,
       {"the length byte is 200, over the 19 characters a forum name holds: the run reads all 19"}},
      {"empty name", record("  ", "", "", ""), ForumField::name, {"the name is empty"}},
      {"empty area list", record("A", "   ", "", ""), ForumField::areaListPath, {"no area list"}},
      {"area list starting with byte 0", record("A", std::string("  \0X", 4), "", ""), ForumField::areaListPath,
       {"the area list starts with byte 0: the run takes it as none"}},
      {"a refused character", record("A", "C:\\BBS\\A+B.ARE", "", ""), ForumField::areaListPath,
       {"the name \"A+B.ARE\" holds \"+\", which DOS names refuse", "no host path: invalid name \"A+B.ARE\""}},
      {"a quote", record("A", "C:\\BBS\\\"Q\".ARE", "", ""), ForumField::areaListPath,
       {"the name \"\\\"Q\\\".ARE\" holds \"\\\"\", which DOS names refuse",
        "no host path: invalid name \"\"Q\".ARE\""}},
      {"a control byte", record("A", "", "C:\\BBS\\UP\x01LOADS\\GEN", "C:\\X.LST"), ForumField::uploadDir,
       {"the name \"UP\x01LOADS\" holds byte 0x01, which DOS names refuse",
        "no host path: invalid name \"UP\x01LOADS\""}},
      {"byte 0 inside", record("A", "", "C:\\BBS\\UP", "C:\\BBS\\LISTS\\G\0.LST"s), ForumField::uploadListPath,
       {"the name \"G\0.LST\" holds byte 0x00, which DOS names refuse"s, "no host path"}},
      {"nothing left of a name", record("A", "C:\\BBS\\...\\X.ARE", "", ""), ForumField::areaListPath,
       {"the name \"...\" is empty once its trailing points and blanks are dropped",
        "no host path: invalid name \"...\""}},
      {"upload directory starting with byte 0", zeroDir, ForumField::uploadDir,
       {"the upload directory starts with byte 0: the run takes it as none"}},
      {"its uploads list is then unused", zeroDir, ForumField::uploadListPath,
       {"not used: the run keeps it only with an upload directory of this forum's own"}},
      {"an upload directory without uploads list", record("A", "", "C:\\BBS\\UPLOADS\\GEN", " "),
       ForumField::uploadListPath, {"no uploads list: the run leaves the upload directory alone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<ForumNotes> notes = notesOf(c.record);
    ASSERT_EQ(notes.size(), 1u);
    // Only the field under test is compared. The cast relies on ForumField's values being the
    // indexes into fields.
    EXPECT_EQ(notes[0].fields[static_cast<std::size_t>(c.field)], c.notes);
  }
}

TEST_F(ForumNotesTest, RepeatedPathsAreLeftToTheFirstForumThatNamesThem) {
  std::vector<ForumNotes> notes =
      notesOf(record("One", "C:\\BBS\\GENERAL.ARE", "", "") +
              record("Two", "", "C:\\BBS\\UPLOADS\\GEN", "C:\\BBS\\LISTS\\TWO.LST") +
              record("Three", "C:\\BBS\\GENERAL.ARE", "C:\\BBS\\UPLOADS\\GEN", "C:\\BBS\\LISTS\\THREE.LST") +
              // Letter case makes another value, a trailing blank does not.
              record("Four", "C:\\BBS\\general.are", "C:\\BBS\\UPLOADS\\GEN ", "C:\\BBS\\LISTS\\FOUR.LST"));
  ASSERT_EQ(notes.size(), 4u);
  // The notes count forums from 1 while the vector counts from 0: notes[2] is the forum Three, and
  // "forum 1" is One.
  EXPECT_EQ(notes[2].fields[1], Notes{"forum 1 names this area list first: the run leaves it to that forum"});
  EXPECT_EQ(notes[2].fields[2], Notes{"forum 2 names this upload directory first: the run leaves it to that forum"});
  // THREE.LST is named by no other forum, yet it goes unused because the upload directory it
  // belongs to was left to forum 2.
  EXPECT_EQ(notes[2].fields[3], Notes{"not used: the run keeps it only with an upload directory of this forum's own"});
  // In other letter case the path is a value of its own, so it is not a repeat, although it leads
  // to the same host file.
  EXPECT_EQ(notes[3].fields[1], Notes{"host path: " + host("BBS/GENERAL.ARE")});
  EXPECT_EQ(notes[3].fields[2], Notes{"forum 2 names this upload directory first: the run leaves it to that forum"});
}

TEST_F(ForumNotesTest, NotesGoWithTheRecordsTheRunLoads) {
  std::string forums;
  for (int k = 0; k < 52; ++k) forums += record("F", "", "", "");
  // Notes stop at 50 forums, the most that loadForumTable loads.
  EXPECT_EQ(notesOf(forums).size(), 50u);
  // The second record ends right after its name. It still gets notes: the name is read in full and
  // the fields that are not there count as empty.
  std::vector<ForumNotes> cut = notesOf(record("F", "", "", "") + std::string("\x04" "Last", 5));
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1].fields[0], Notes{});
  EXPECT_EQ(cut[1].fields[1], Notes{"no area list"});
  // No bytes, no notes, though loadForumTable counts one empty slot for such a file.
  EXPECT_TRUE(notesOf("").empty());
}

}  // namespace
}  // namespace ordeline
