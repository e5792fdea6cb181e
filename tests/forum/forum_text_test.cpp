/*
 * Turns forum files into text and back and compares the results byte for byte. forumText dumps a
 * string of 273-byte records with notes beside the fields, and forumFileFromText builds the bytes
 * again from such text. The helpers at the top make the inputs: record gives plain expected bytes,
 * while randomFile and realBoard add overlong length bytes, data in the gaps and cut-off ends.
 * ForumTextRoundTrip runs them from file to text, back to a file and to text once more. The
 * refusal tests catch ForumTextError and compare its whole message, line number included.
 */
#include "forum/forum_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "forum/forum_notes.h"
#include "forum/forum_record.h"
#include "forum/forum_table.h"
#include "forum/forum_text_reader.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::TempDir;

// Records as the text gives them without bytes lines.
std::string record(std::string_view name, std::string_view areaList, std::string_view uploadDir,
                   std::string_view uploadList) {
  return forumRecordOf(name, areaList, uploadDir, uploadList);
}

// The build passes the source directory in as a macro, so the sample is found whatever directory
// the test runs from.
const std::filesystem::path sampleText =
    std::filesystem::path(ORDELINE_SOURCE_DIR) / "examples" / "board" / "forums.txt";

// Where two byte strings first differ, for a failure message that does not
// print kilobytes.
std::string firstDifference(const std::string& a, const std::string& b) {
  // The scan stops at the end of the shorter string, so a lost last byte shows as its own offset:
  // sizes 273 and 272 give "first difference at byte 272".
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
         std::to_string(at);
}

TEST(ForumTextTest, ShowsEveryKindOfByteExactly) {
  std::string first =
      record("Say \"hi\" \\ ", "C:\\BBS\\CAF\x90.ARE", "C:\\UP\x09", "C:\\LISTS\\ABCDEFGHIJKLMNOPQRSTU");
  // The path fills its 30 characters, so a length byte of 200 changes nothing in the value read.
  // The dump must still carry it, on a "length uploads list" line, or the byte would come back as
  // 30.
  putForumLengthByte(first, ForumField::uploadListPath, 200);
  // The name has 11 characters in bytes 1 to 11, so byte 15 is in its field but outside its value.
  // Bytes 15, 20 and 22 come out as one bytes line, with the zeros between them written out; the
  // far bytes 176 and 272 get lines of their own.
  first[15] = '\xFF';  // behind the name's value, in its field
  first[20] = 'A';     // between the name and the area list
  first[22] = 'B';
  first[176] = '~';
  first[272] = '\x01';  // the record's last byte
  // The literal is split because a hex escape takes in every hex digit after it: "\x05AB" would be
  // one escape. The length byte 5 asks for five characters where only "AB" is left, hence the
  // three \x00 in the expected name.
  const std::string file = first + "\x05" "AB";  // a record cut short after 3 bytes
  // One entry for each forum the run reads, the short record included. The index in fields follows
  // the order of the dump: 0 is the name, 2 the upload directory.
  std::vector<ForumNotes> notes(2);
  // The line break in the note must come out as \x0A. Written raw, it would start a new line
  // without the #, which the reader would take for content.
  notes[0].fields[2] = {"a note", "a line\nbreak"};
  notes[1].fields[0] = {"a note on the short record"};

  const std::string text = forumText(file, notes);
  EXPECT_EQ(text,
            "# 1 forum in 276 bytes\n"
            "\n"
            "forum 1\n"
            "name: \"Say \\\"hi\\\" \\\\ \"\n"
            "area list: C:\\BBS\\CAF\u00c9.ARE\n"
            "upload directory: \"C:\\\\UP\\x09\"\n"
            "# a note\n"
            "# a line\\x0Abreak\n"
            "uploads list: C:\\LISTS\\ABCDEFGHIJKLMNOPQRSTU\n"
            "length uploads list: 200\n"
            "bytes 15: FF 00 00 00 00 41 00 42\n"
            "bytes 176: 7E\n"
            "bytes 272: 01\n"
            "\n"
            "# The last record is cut short: 3 bytes of 273. The run reads it\n"
            "# as forum 2, with zero bytes in place of the missing ones:\n"
            "#   name: \"AB\\x00\\x00\\x00\"\n"
            "#     a note on the short record\n"
            "#   area list:\n"
            "#   upload directory:\n"
            "#   uploads list:\n"
            "tail: 05 41 42\n");
  // The short record's fields stand in comments only, so its three bytes come back from the tail
  // line alone.
  EXPECT_EQ(forumFileFromText(text, "dump"), file);
}

// The forums share values on purpose: Game Mirror has the area list of General Chat and the upload
// directory of Games, which the reader accepts. Bytes outside the values are expected to be zero,
// as the sample is compared with plain records.
TEST(ForumTextTest, SampleBoardTextGivesItsFourForums) {
  std::string text = testing::readBytes(sampleText);
  std::string expected = record("General Chat", "C:\\BBS\\AREAS\\GENERAL.ARE", "C:\\BBS\\UPLOADS\\GENERAL",
                                "C:\\BBS\\LISTS\\GENERAL.LST") +
                         record("Games", "C:\\BBS\\AREAS\\GAMES.ARE", "C:\\BBS\\UPLOADS\\GAMES\\",
                                "C:\\BBS\\LISTS\\GAMES.LST") +
                         record("Game Mirror", "C:\\BBS\\AREAS\\GENERAL.ARE", "C:\\BBS\\UPLOADS\\GAMES\\",
                                "C:\\BBS\\LISTS\\MIRROR.LST") +
                         record("Utilities", "", "C:\\BBS\\UPLOADS\\UTILS", "C:\\BBS\\LISTS\\UTILS.LST");
  EXPECT_EQ(forumFileFromText(text, "forums.txt"), expected);
}

// Bytes that make values interesting: blanks at either end, quotes,
// backslashes, control bytes, byte 0, code page 437 letters.
char interestingByte(std::mt19937& random) {
  constexpr std::string_view palette = " \"\\\x00\x01\x09\x0D\x1A\x7F\x82\xFF" "AZ:.*+[";
  // The range is twice the palette's size, so half the draws pick from the palette and the other
  // half fall through to a byte from 0 to 255.
  std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(palette.size()) - 1);
  int choice = pick(random);
  if (choice < static_cast<int>(palette.size())) return palette[static_cast<std::size_t>(choice)];
  return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
}

unsigned char lengthByte(std::mt19937& random, ForumField field) {
  auto capacity = static_cast<int>(forumFieldCapacity(field));
  // The values around the capacity are where the dump changes between a plain value and a length
  // line. For the name, with 19 characters, they are 0, 1, 18, 19, 20 and 255; one draw in seven
  // takes a byte from the full range instead.
  const int lengths[] = {0, 1, capacity - 1, capacity, capacity + 1, 255};
  int choice = std::uniform_int_distribution<int>(0, 6)(random);
  if (choice < 6) return static_cast<unsigned char>(lengths[choice]);
  return static_cast<unsigned char>(std::uniform_int_distribution<int>(0, 255)(random));
}

// A file as a board might hold it after years of other programs: every
// byte drawn, the length bytes among the telling ones.
std::string randomFile(std::mt19937& random) {
  // Up to 60 records, so that some files go past the 50 forums the run reads. Half the files also
  // end in a partial record of 1 to 272 bytes.
  std::size_t records = std::uniform_int_distribution<std::size_t>(0, 60)(random);
  std::size_t cut = std::uniform_int_distribution<std::size_t>(0, 1)(random) == 0
                        ? 0
                        : std::uniform_int_distribution<std::size_t>(1, forumRecordSize - 1)(random);
  std::string file;
  for (std::size_t k = 0; k < records + (cut > 0 ? 1 : 0); ++k) {
    std::string bytes(forumRecordSize, '\0');
    // In about a third of the records the bytes outside the fields stay zero, so the dump is tried
    // both with and without data in the gaps.
    bool zeroGaps = std::uniform_int_distribution<int>(0, 2)(random) == 0;
    for (char& byte : bytes) byte = zeroGaps ? '\0' : interestingByte(random);
    for (ForumField field : forumFields) {
      ForumFieldPlace place = forumFieldPlace(field);
      // Starts at 1 because the field's first byte is its length byte, which is set on its own
      // below.
      for (std::size_t i = 1; i < place.size; ++i) bytes[place.offset + i] = interestingByte(random);
      putForumLengthByte(bytes, field, lengthByte(random, field));
    }
    // Index k reaches records only when there is a cut, so the last, partial record is built whole
    // and then shortened.
    file += k < records ? bytes : bytes.substr(0, cut);
  }
  return file;
}

// A board whose gaps hold other data: every byte the run never reads is
// drawn from 1 to 255.
std::string realBoard(std::size_t records, std::size_t cut, unsigned seed) {
  // The seed is the caller's, so a call with the same arguments gives the same board again within
  // a test run; two tests use realBoard(55, 0, 1).
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> nonZero(1, 255);
  std::string file;
  for (std::size_t k = 0; k < records + (cut > 0 ? 1 : 0); ++k) {
    std::string bytes(forumRecordSize, '\0');
    for (char& byte : bytes) byte = static_cast<char>(nonZero(random));
    std::string tag = std::to_string(k);
    putForumField(bytes, ForumField::name, "Forum " + tag);
    putForumField(bytes, ForumField::areaListPath, "C:\\BBS\\AREAS\\A" + tag + ".ARE");
    putForumField(bytes, ForumField::uploadDir, k % 3 == 0 ? "" : "C:\\BBS\\UP\\U" + tag);
    putForumField(bytes, ForumField::uploadListPath, "C:\\BBS\\LISTS\\U" + tag + ".LST");
    // Two oddities at fixed places: forum 2 gets a name length of 200, and forum 3 a zero byte in
    // place of the drive letter of its upload directory. DumpOfARealBoardShowsWhatTheRunReads
    // looks for both by forum number.
    if (k == 1) putForumLengthByte(bytes, ForumField::name, 200);
    if (k == 2) bytes[forumFieldPlace(ForumField::uploadDir).offset + 1] = '\0';
    file += k < records ? bytes : bytes.substr(0, cut);
  }
  return file;
}

class ForumTextRoundTrip : public ::testing::Test {
 protected:
  ForumTextRoundTrip() {
    std::filesystem::create_directories(dir / "c" / "BBS" / "AREAS");
    paths.emplace(DriveMap{{'C', testing::hostPathOf(dir / "c")}}, testing::hostPathOf(dir.path()));
  }

  // The dump as the tool prints it, notes and all, read back.
  void expectRoundTrip(const std::string& file) {
    // The text is checked twice: it must give back the file, and dumping that file must give the
    // same text. A failed ASSERT_NO_THROW leaves only this helper, not the test that called it.
    std::string text = forumText(file, forumNotes(file, *paths));
    std::string back;
    ASSERT_NO_THROW(back = forumFileFromText(text, "dump")) << text;
    // EXPECT_TRUE on the comparison, as EXPECT_EQ would print both files in full.
    EXPECT_TRUE(back == file) << firstDifference(back, file);
    EXPECT_EQ(forumText(back, forumNotes(back, *paths)), text);
  }

  TempDir dir;
  // Optional so that it can be filled in the constructor's body, once the directories exist.
  // Declared after dir, it is destroyed before it.
  std::optional<DosPaths> paths;
};

TEST_F(ForumTextRoundTrip, DumpThenMakeGivesBackEveryFile) {
  std::string sample = forumFileFromText(testing::readBytes(sampleText), "forums.txt");
  struct Case {
    const char* label;
    std::string file;
  };
  // The sizes sit around the limit of 50 forums. With 49 forums and 272 bytes the cut record is
  // still the 50th forum; with 50 forums and 100 bytes the rest is only tail; 55 forums leave five
  // whole records as tail. In the last two cases the length bytes are 255 and 32, both over the
  // capacities of 19 and 30.
  const std::vector<Case> cases = {
      {"the sample board", sample},
      {"a real board of 55 forums", realBoard(55, 0, 1)},
      {"a real board of 7 forums and a record cut short", realBoard(7, 250, 2)},
      {"49 forums and a record without its last byte", realBoard(49, 272, 3)},
      {"50 forums and 100 bytes", realBoard(50, 100, 4)},
      {"an empty file", ""},
      {"one byte", "\x01"},
      {"a record of 0xFF bytes", std::string(forumRecordSize, '\xFF')},
      {"a record of blanks", std::string(forumRecordSize, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expectRoundTrip(c.file);
  }
}

TEST_F(ForumTextRoundTrip, AnyBytesComeBack) {
  std::mt19937 random(20260101);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    expectRoundTrip(randomFile(random));
    // expectRoundTrip only records its failures, so this ends the test at the first bad round
    // instead of printing up to 150 dumps.
    if (HasFailure()) return;
  }
}

TEST(ForumTextTest, DumpOfARealBoardShowsWhatTheRunReads) {
  std::string file = realBoard(55, 0, 1);
  std::string text = forumText(file, {});
  // The run reads the first 50; the five after them are tail bytes.
  EXPECT_NE(text.find("\nforum 50\n"), std::string::npos);
  EXPECT_EQ(text.find("\nforum 51\n"), std::string::npos);
  EXPECT_NE(text.find("# 1365 bytes after the 50th forum, which the run never reads:\n"), std::string::npos);
  std::size_t second = text.find("\nforum 2\n");
  // The line must stand between the headings of forums 2 and 3. If it is missing, find returns
  // npos, the largest value, and the comparison fails.
  EXPECT_LT(text.find("\nlength name: 200\n", second), text.find("\nforum 3\n"));
  EXPECT_NE(text.find("upload directory: \"\\x00:\\\\BBS\\\\UP\\\\U2\"\n"), std::string::npos);
  // Loading the file and the text's file give the same forum table.
  TempDir dir;
  testing::writeBytes(dir / "ONE.DAT", file);
  testing::writeBytes(dir / "TWO.DAT", forumFileFromText(text, "dump"));
  DosPaths paths(DriveMap{}, testing::hostPathOf(dir.path()));
  ForumTable one;
  ForumTable two;
  // Both files hold 55 records, but the loader is expected to count only the 50 it reads.
  ASSERT_EQ(loadForumTable(one, paths, "ONE.DAT"), 50u);
  ASSERT_EQ(loadForumTable(two, paths, "TWO.DAT"), 50u);
  for (std::size_t slot = 0; slot < 50; ++slot) {
    EXPECT_EQ(one.slots[slot].name, two.slots[slot].name);
    EXPECT_EQ(one.slots[slot].uploadDir, two.slots[slot].uploadDir);
  }
}

TEST(ForumTextTest, FieldOverItsLimitIsRefusedNamingTheLine) {
  struct Case {
    std::string line;
    std::string message;
  };
  // Each value is over its limit, and the count is of characters as stored. The escape \x01 is one
  // character, which makes the upload directory 31 long. The uploads list has 13 plain characters
  // and 18 accented ones: 31 characters, though 49 bytes in UTF-8.
  const std::vector<Case> cases = {
      {"name: Twenty Three Characters",
       "forums.txt:3: the name \"Twenty Three Characters\" has 23 characters; a forum name holds at most 19"},
      {"area list: C:\\BBS\\AREAS\\ANOTHER\\GENERAL.ARE",
       "forums.txt:3: the area list \"C:\\BBS\\AREAS\\ANOTHER\\GENERAL.ARE\" has 32 characters; an area list path "
       "holds at most 30"},
      {"upload directory: \"C:\\\\BBS\\\\UPLOADS\\\\GENERAL\\\\MORE\\x01ABC\"",
       "forums.txt:3: the upload directory \"C:\\BBS\\UPLOADS\\GENERAL\\MORE\\x01ABC\" has 31 characters; an upload "
       "directory holds at most 30"},
      {"uploads list: C:\\BBS\\LISTS\\\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9"
       "\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9",
       "forums.txt:3: the uploads list \"C:\\BBS\\LISTS\\\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9"
       "\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\" has 31 characters; an uploads list path holds at "
       "most 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      // The comment line and the forum line put the tested line third, as the messages say.
      forumFileFromText("# one forum\nforum 1\n" + c.line + "\n", "forums.txt");
      ADD_FAILURE() << "not refused";
    } catch (const ForumTextError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  // At the limit, counted in characters rather than UTF-8 bytes, it fits.
  std::string nineteen;
  for (int i = 0; i < 19; ++i) nineteen += "\u00e9";
  std::string file = forumFileFromText("forum 1\nname: " + nineteen + "\n", "forums.txt");
  // The accented letter takes two bytes in UTF-8 but is the single byte 0x82 in code page 437, so
  // 38 bytes of text fill the 19 characters exactly.
  EXPECT_EQ(forumFieldValue(file, ForumField::name), std::string(19, '\x82'));
}

TEST(ForumTextTest, BadTextIsRefusedNamingTheLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Some cases turn on numbers. "General" has 7 characters, so with its length byte it owns bytes
  // 0 to 7 and a bytes line may not give byte 5. An empty area list still owns its length byte,
  // 145. "bytes 30: 41 42 43" covers 30 to 32, so byte 32 is taken. Two bytes from 272 would need
  // 274. A length line is only for a value that fills its field: "Short" has 5 characters where a
  // length of 20 reads 19.
  const std::vector<Case> cases = {
      {"forum 1\nnmae: General\n",
       "t:2: unknown key \"nmae\": the keys are name, area list, upload directory, uploads list, length FIELD, "
       "bytes OFFSET and tail"},
      {"forum 1\nbytes 20: 41 4G\n", "t:2: bad hex \"4G\": give each byte as two hex digits, such as 0D or ff"},
      {"forum 1\nbytes 20: 414\n", "t:2: bad hex \"414\": give each byte as two hex digits, such as 0D or ff"},
      {"forum 1\nbytes 20:\n", "t:2: no bytes given: give them as two hex digits each, such as 0D 0A"},
      {"forum 1\nname: Caf\u00e9 \u20ac\n", "t:2: the character \"\u20ac\" has no place in code page 437"},
      {"forum 1\nname: \xC3\n", "t:2: the value is not UTF-8 text"},
      {"# no forum yet\nname: General\n",
       "t:2: a \"name\" line outside a forum: start the forum with a line \"forum 1\""},
      {"forum 1\ntail: 00\nbytes 3: 01\n",
       "t:3: a \"bytes 3\" line after the tail lines (line 2): the tail comes last"},
      {"forum 2\n", "t:1: forum 2 where forum 1 comes next: the forums are numbered 1, 2, 3 and so on, in order"},
      {"forum 1\ntail: 00\nforum 2\n", "t:3: a forum after the tail lines (line 2): the tail comes last"},
      {"forum 1\nname: A\nname: B\n", "t:3: a second name line in this forum (the first is line 2)"},
      {"forum 1\nname: General\nbytes 5: 41\n",
       "t:3: byte 5 belongs to the name (its length byte and value take bytes 0 to 7); a bytes line gives only "
       "bytes the run never reads"},
      {"forum 1\nbytes 145: 41\n",
       "t:2: byte 145 belongs to the area list (its length byte is byte 145); a bytes line gives only bytes the run "
       "never reads"},
      {"forum 1\nbytes 30: 41 42 43\nbytes 32: 44\n", "t:3: byte 32 is given on line 2 already"},
      {"forum 1\nbytes 272: 41 42\n", "t:2: 2 bytes from offset 272 run past the end of the 273-byte record"},
      {"forum 1\nbytes 273: 41\n", "t:2: 273 is too large: a byte offset is at most 272"},
      {"forum 1\nlength name: 19\n",
       "t:2: a length byte of 19 is the name's own length: a \"length name\" line only gives one over 19"},
      {"forum 1\nname: Short\nlength name: 20\n",
       "t:3: a length byte of 20 reads all 19 characters of the name, but it has 5"},
      {"forum 1\nlength area list: 256\n", "t:2: 256 is too large: a length byte is at most 255"},
      {"forum 1\nname: \"General\n", "t:2: the value has no closing quote"},
      {"forum 1\nname: \"General\" Chat\n", "t:2: text after the closing quote of the value"},
      {"forum 1\nname: \"Gen\\teral\"\n",
       "t:2: unknown escape \"\\t\": inside quotes write \\\\ for a backslash, \\\" for a quote and \\xNN for any "
       "byte"},
      {"forum 1\nname: Gen\teral\n", "t:2: a control byte (0x09) in the value: write it as \\x09 inside quotes"},
      {"forum 1\ngeneral chat\n",
       "t:2: \"general chat\" is no \"forum N\" line, no \"key: value\" line and no comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      forumFileFromText(c.text, "t");
      ADD_FAILURE() << "not refused";
    } catch (const ForumTextError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(ForumTextTest, OnlyARecordCutShortMayFollowFewerThanFiftyForums) {
  // Gives one byte on each tail line, so the tests also show that tail lines add up.
  auto tailOf = [](std::size_t bytes) {
    std::string lines;
    for (std::size_t i = 0; i < bytes; ++i) lines += "tail: 41\n";
    return lines;
  };
  // A bare "forum 1" line makes a whole record, and 272 tail bytes are the longest record that can
  // still count as cut short.
  EXPECT_EQ(forumFileFromText("forum 1\n" + tailOf(272), "t").size(), forumRecordSize + 272);
  try {
    forumFileFromText("forum 1\n" + tailOf(273), "t");
    ADD_FAILURE() << "not refused";
  } catch (const ForumTextError& error) {
    EXPECT_EQ(std::string(error.what()),
              "t:2: the tail holds 273 bytes after 1 forum: before the 50th forum it can only be a record cut short, "
              "under 273 bytes; give whole records as forums");
  }
  std::string fifty;
  for (int k = 1; k <= 50; ++k) fifty += "forum " + std::to_string(k) + "\n";
  // After the 50th forum the limit is gone: 600 bytes are two whole records and 54 bytes more.
  EXPECT_EQ(forumFileFromText(fifty + tailOf(600), "t").size(), 50 * forumRecordSize + 600);
  try {
    forumFileFromText(fifty + "forum 51\n", "t");
    ADD_FAILURE() << "not refused";
  } catch (const ForumTextError& error) {
    EXPECT_EQ(std::string(error.what()),
              "t:51: forum 51: the run reads no more than 50 forums; give the bytes after them in tail lines");
  }
}

}  // namespace
}  // namespace ordeline
