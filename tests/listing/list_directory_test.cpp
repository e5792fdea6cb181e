/*
 * Checks DOS-style directory listings from single columns up to whole directories. The first tests
 * read and build lines and command texts in memory; the later ones make real files under a
 * temporary folder that stands for drive C:, stamp them with fixed times and compare what is
 * listed. A DosPaths remembers directories it has read, so tests make their files first and the
 * DosPaths after, unless a change behind its back is the point. The shorter ways to a result, such
 * as the single file line or facts gathered ahead, are held against the plain listing, which they
 * must match.
 */
#include "listing/list_directory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "text/failure.h"
#include "listing/gathering.h"
#include "dos/file_rules.h"
#include "dos/text_file.h"
#include "host/scratch_files.h"
#include "support/board.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// A file line has fixed columns: name in 1 to 8, extension in 10 to 12, size right-justified up to
// column 26 and date in 28 to 35. The readers cut by position, so the expected texts depend on the
// exact blanks in each line.
TEST(DirectoryLineTest, CutsTheFieldsOfFileLines) {
  struct Case {
    const char* line;
    const char* fileName;
    const char* sizeText;
    const char* dateText;
    const char* sizeField;
    const char* dateField;  // of dirDateTail
  };
  // A blank extension leaves a bare dot, as in "README.", but a short one keeps its trailing
  // blanks, as in "FILE.C  ". Code that compares such names must reckon with both forms.
  const Case cases[] = {
      {"COMMAND  COM        54,645 05-31-94   6:22a", "COMMAND.COM", "54645", "05-31-94", "   54645", " 05-31-94"},
      {"README               1,234 05-31-94   6:22a", "README.", "1234", "05-31-94", "    1234", " 05-31-94"},
      {"FILE     C             789 01-02-95  12:00p", "FILE.C  ", "789", "01-02-95", "     789", " 01-02-95"},
      // The last 8 digits of the size; the tail begins with the size's last digits.
      {"BIG      ZIP   123,456,789 05-31-94", "BIG.ZIP", "123456789", "05-31-94", "23456789", " 05-31-94"},
      // Columns beyond a short line yield nothing.
      {"SHORT    TXT      12", "SHORT.TXT", "12", "", "      12", "         "},
  };
  // The date field comes out the same by two ways: the tail is cut to its last nine characters,
  // while the eight of the date alone are padded with one blank on the left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_TRUE(isFileLine(c.line));
    EXPECT_EQ(dirFileName(c.line), c.fileName);
    EXPECT_EQ(dirSizeText(c.line), c.sizeText);
    EXPECT_EQ(dirDateText(c.line), c.dateText);
    EXPECT_EQ(sizeField(dirSizeText(c.line)), c.sizeField);
    EXPECT_EQ(dateField(dirDateTail(c.line)), c.dateField);
    EXPECT_EQ(dateField(dirDateText(c.line)), c.dateField);
  }
  // The tail is columns 22 to 35, fourteen characters, and so takes in the last five of a long
  // size. An empty line still yields the dot of a name, and a blank inside a size survives while
  // its commas go.
  EXPECT_EQ(dirDateTail("BIG      ZIP   123,456,789 05-31-94"), "6,789 05-31-94");
  EXPECT_EQ(dirFileName(""), ".");
  EXPECT_EQ(dirSizeText("X            1 2,3"), "1 23");  // only commas go
}

// Column 15 decides all of these: a file line has at least 15 characters and a blank there. The
// volume line has a "v" in that place, the directory line its drive letter, the summary a "(" and
// a sub-folder the "D" of its mark. A size of 1,000,000,000 or more reaches column 14 and puts its
// first comma in 15.
TEST(DirectoryLineTest, OtherLinesAreNoFileLines) {
  const char* const lines[] = {
      "",
      " Volume in drive C has no label",
      " Directory of C:\\FILES",
      "        2 file(s)      2,466,563 bytes",
      "File not found",                                  // 14 characters
      "FILES    DAT 1",                                  // 14 characters
      "HUGE     DAT 1,234,567,890 05-31-94   6:22a",     // column 15 holds a comma
      "UTIL         <DIR>         01-02-95  12:00a",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(isFileLine(line));
  }
  EXPECT_TRUE(isFileLine("FILES    DAT 1 "));  // 15 characters, blank in 15
}

// The widths are fixed at eight and nine so that the columns of an entry stay in line. What is too
// long loses its beginning, not its end: 1234567890 becomes 34567890.
TEST(DirectoryLineTest, FieldsKeepTheLastCharactersOrPadOnTheLeft) {
  EXPECT_EQ(sizeField(""), "        ");
  EXPECT_EQ(sizeField("12345678"), "12345678");
  EXPECT_EQ(sizeField("1234567890"), "34567890");
  EXPECT_EQ(dateField("05-31-94"), " 05-31-94");
  EXPECT_EQ(dateField("1234567890"), "234567890");
}

// The fields of a file's line are taken from its facts without making the
// line; they must be what reading the line gives, file line or not.
TEST(DirectoryLineTest, FieldsFromFactsAreThoseOfTheLine) {
  // Makes the facts of one file as a directory read would leave them. The name is copied without a
  // closing zero, its length standing beside it, and the year has two digits. Every file gets the
  // same date, as only name and size are compared here.
  auto fact = [](const char* name, std::uint64_t size, bool isFile) {
    ListedFile file;
    file.size = size;
    file.isFile = isFile;
    file.nameLength = static_cast<std::uint8_t>(std::strlen(name));
    std::memcpy(file.name, name, file.nameLength);
    file.year = 94, file.month = 5, file.day = 31, file.hour = 6, file.minute = 22;
    return file;
  };
  Listing listing;
  listing.heading = {"", " Volume in drive C has no label", " Directory of C:\\FILES", ""};
  // The sizes of EDGE.BIN and HUGE.DAT lie on either side of the limit: 999,999,999 takes eleven
  // columns and leaves column 15 blank, while one byte more takes thirteen and covers it. WIDE.BIN
  // is wider than the size columns altogether.
  listing.files = {fact("COMMAND.COM", 54645, true), fact("README", 0, true),   fact("FILE.C", 789, true),
                   fact("AB.ZI", 7, true),           fact(".PROFILE", 12, true), fact("UTIL", 0, false),
                   fact("EDGE.BIN", 999999999, true), fact("HUGE.DAT", 1000000000, true),
                   fact("WIDE.BIN", 123456789012, true), fact("X.Y", 1, true)};
  listing.summary = "       10 file(s)          1,234 bytes";
  std::size_t fileLines = 0;
  // Runs over all fifteen lines, four of heading, ten of files and the summary, so the shortcut
  // must also refuse the lines that belong to no file.
  for (std::size_t i = 0; i < lineCount(listing); ++i) {
    std::string line, name, size;
    lineAt(listing, i, line);
    SCOPED_TRACE(line);
    bool taken = fileLineFields(listing, i, line, name, size);
    // Both must give the same verdict before the texts are compared; for a refused line the name
    // and size say nothing.
    ASSERT_EQ(taken, isFileLine(line));
    if (!taken) continue;
    ++fileLines;
    EXPECT_EQ(name, dirFileName(line));
    EXPECT_EQ(size, dirSizeText(line));
  }
  // Without this count the test would also pass if both sides refused every line.
  EXPECT_EQ(fileLines, 6u);  // not ".PROFILE", the directory, nor a billion bytes or more
}

// The name goes into the text as it was given, small letters included. The parts are kept beside
// the text in the request, so that nothing has to read them back out of the command.
TEST(ListingCommandTest, BuildsTheCommandTexts) {
  struct Case {
    const char* fileName;
    const char* text;
  };
  const Case cases[] = {
      {"FILE.ZIP", "DIR D:\\FILES\\FILE.ZIP /-P > _1.2"},
      {"file.zip", "DIR D:\\FILES\\file.zip /-P > _1.2"},
      {"", "DIR D:\\FILES\\ /-P > _1.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    ListingRequest request = oneFileCommand("D:\\FILES\\", c.fileName);
    EXPECT_EQ(request.text, c.text);
    EXPECT_EQ(request.fileName, c.fileName);
    EXPECT_EQ(request.directory, "D:\\FILES\\");
    EXPECT_FALSE(request.allFiles);
  }
  // An empty file name does not mean the whole directory: a one-file request may have one too, as
  // in the last case above. Only allFiles tells the two apart.
  ListingRequest all = allFilesCommand("D:\\FILES\\");
  EXPECT_EQ(all.text, "DIR D:\\FILES\\*.* /-p > _1.2");
  EXPECT_EQ(all.directory, "D:\\FILES\\");
  EXPECT_TRUE(all.fileName.empty());
  EXPECT_TRUE(all.allFiles);
}

// Listings at fixed local times: TZ is UTC while a test runs. Windows's
// local time reads no TZ: there the files are dated in local time itself.
class DirectoryListerTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    // The value is copied, because the pointer from getenv need not stay good once setenv has
    // changed the variable. A null pointer means TZ was not set at all, and savedTz then stays
    // empty.
    if (const char* tz = ::getenv("TZ")) savedTz = tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
#endif
    // The folder util makes each whole listing of C:\FILES one line longer than its files. The
    // folder e is on the disk but paths() maps no drive to it, so a request for E: must fail for
    // want of a mapping.
    fs::create_directories(temp / "c/BBS");
    fs::create_directories(temp / "c/FILES/util");
    fs::create_directories(temp / "e");
  }

  void TearDown() override {
#ifndef _WIN32
    // TZ belongs to the whole process, so tests that run later would see the change. A variable
    // that was unset is unset again, since an empty TZ is not the same thing, and tzset makes the
    // C library take up the result.
    if (savedTz) {
      ::setenv("TZ", savedTz->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
#endif
  }

  // A file of `size` bytes (sparse) modified at the given UTC time.
  void file(const std::string& relative, std::int64_t size, int year, int month, int day, int hour, int minute) {
    fs::path path = temp / relative;
    fs::create_directories(path.parent_path());
    writeBytes(path, "");
#ifdef _WIN32
    fs::resize_file(path, static_cast<std::uintmax_t>(size));
#else
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
#endif
    // The stamp comes last, because writing the file and changing its size both set the
    // modification time to the present.
    stamp(path, year, month, day, hour, minute);
  }

  static void stamp(const fs::path& path, int year, int month, int day, int hour, int minute) {
#ifdef _WIN32
    ASSERT_TRUE(setLocalModifiedTime(testing::hostPathOf(path), year, month, day, hour, minute));
#else
    // The fields not set below stay zero, seconds among them. The year counts from 1900 and the
    // month from 0, so May 1994 is 94 and 4.
    struct tm when {};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    struct timespec times[2];
    // timegm takes the fields as UTC, which is also the local time while TZ is UTC, so the listing
    // shows the very hour that was passed in. Access and modification time are set alike.
    times[0].tv_sec = times[1].tv_sec = ::timegm(&when);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#endif
  }

  // C: is temp/c and the current directory is C:\BBS.
  DosPaths paths() { return DosPaths({{'C', testing::hostPathOf(temp / "c")}}, testing::hostPathOf(temp / "c/BBS")); }

  // The whole listing of a request, its free-space line included; no
  // listing ever leaves a file in the current directory.
  std::vector<std::string> listingLines(DosPaths& paths, DateOrder dateOrder, const ListingRequest& request,
                                        DirectoryGathering* gathering = nullptr) {
    // The link itself is looked at, not its target, so that even a link to nothing would count as
    // a file left behind.
    bool listingFileBefore = fs::exists(fs::symlink_status(temp / "c/BBS/_1.2"));
    Listing listing = listDirectory(paths, dateOrder, request, gathering);
    // The namespace has to be named, as this member function hides the free function of the same
    // name.
    std::vector<std::string> lines = ordeline::listingLines(listing);
    // The free-space line is asked for apart from the listing and is absent when nothing was
    // found, so the number of lines depends on the outcome.
    if (std::optional<std::string> free = freeSpaceLine(paths, listing)) lines.push_back(*free);
    EXPECT_EQ(fs::exists(fs::symlink_status(temp / "c/BBS/_1.2")), listingFileBefore);
    return lines;
  }

  // The free-space line, whose figure varies: right-justified in 32, commas.
  static void expectFreeLine(const std::string& line) {
    // Checks the shape only. The length is asserted first, because the cuts at column 32 rely on
    // it.
    SCOPED_TRACE(line);
    const std::string tail = " bytes free";
    ASSERT_EQ(line.size(), 32 + tail.size());
    EXPECT_EQ(line.substr(32), tail);
    std::string figure = line.substr(line.find_first_not_of(' '), 32 - line.find_first_not_of(' '));
    ASSERT_FALSE(figure.empty());
    for (std::size_t i = 0; i < figure.size(); ++i) {
      // Counted from the right, every fourth character must be a comma: in "1,234" the comma at
      // index 1 has 5 - 1 = 4 characters from itself to the end.
      bool commaPlace = (figure.size() - i) % 4 == 0;
      EXPECT_EQ(figure[i] == ',', commaPlace) << "at " << i;
      if (!commaPlace) {
        EXPECT_TRUE(figure[i] >= '0' && figure[i] <= '9') << "at " << i;
      }
    }
  }

  TempDir temp;
  // Empty when TZ was not set before the test.
  std::optional<std::string> savedTz;
};

TEST_F(DirectoryListerTest, ListsADirectoryInDosLayout) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names are blind to case: the twins Abc.txt and abc.TXT are one file there (and it has no named pipes)";
#else
  file("c/FILES/COMMAND.COM", 54645, 1994, 5, 31, 6, 22);
  file("c/FILES/doom.zip", 2411918, 1993, 12, 10, 23, 5);        // lower case: shown upper
  file("c/FILES/README", 0, 1995, 3, 15, 12, 30);                 // no extension; noon is p.m.
  file("c/FILES/HUGE.DAT", 1234567890, 1999, 12, 31, 0, 59);
  file("c/FILES/Abc.txt", 1, 2000, 1, 1, 9, 0);                   // one name to DOS: the first in
  file("c/FILES/abc.TXT", 3, 2000, 1, 1, 9, 0);                   //   byte order is the one opened
  file("c/FILES/LongFileName.txt", 7, 1995, 1, 1, 0, 0);          // not an 8.3 name
  file("c/FILES/.hidden", 7, 1995, 1, 1, 0, 0);                   // not an 8.3 name
  ASSERT_EQ(::mkfifo((temp / "c/FILES/PIPE").c_str(), 0600), 0);  // neither file nor directory
  // Stamped after the directory is filled; a new file inside util itself would move its time
  // again. Midnight must come out as 12:00a.
  stamp(temp / "c/FILES/util", 1995, 1, 2, 0, 0);

  DosPaths dos = paths();
    std::vector<std::string> lines = listingLines(dos, DateOrder::monthDayYear, allFilesCommand("C:\\FILES\\"));

  // The summary counts five files: the twins count once, with the one byte of Abc.txt, and the
  // folder is shown but not counted. 1 + 54,645 + 2,411,918 + 1,234,567,890 + 0 gives the
  // 1,237,034,454 bytes.
  const std::vector<std::string> expected = {
      "",
      " Volume in drive C has no label",
      " Directory of C:\\FILES",
      "",
      "ABC      TXT             1 01-01-00   9:00a",
      "COMMAND  COM        54,645 05-31-94   6:22a",
      "DOOM     ZIP     2,411,918 12-10-93  11:05p",
      "HUGE     DAT 1,234,567,890 12-31-99  12:59a",
      "README                   0 03-15-95  12:30p",
      "UTIL         <DIR>         01-02-95  12:00a",
      "        5 file(s)  1,237,034,454 bytes",
  };
  // One more than expected, for the free-space line, whose figure cannot be known beforehand.
  ASSERT_EQ(lines.size(), expected.size() + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  expectFreeLine(lines.back());

  // What the readers take from it.
  EXPECT_TRUE(isFileLine(lines[5]));
  EXPECT_EQ(dirFileName(lines[5]), "COMMAND.COM");
  EXPECT_EQ(dirSizeText(lines[6]), "2411918");
  EXPECT_EQ(dateField(dirDateText(lines[6])), " 12-10-93");
  EXPECT_EQ(dateField(dirDateTail(lines[6])), " 12-10-93");
  EXPECT_EQ(dirFileName(lines[8]), "README.");
  EXPECT_FALSE(isFileLine(lines[7]));  // a size of ten digits reaches column 15
  EXPECT_FALSE(isFileLine(lines[9]));
  EXPECT_FALSE(isFileLine(lines[10]));
  // Listing and opening must choose the same twin, or the size shown would belong to another file.
  EXPECT_EQ(dos.findExisting("C:\\FILES\\ABC.TXT"), temp / "c/FILES/Abc.txt");
#endif
}

TEST_F(DirectoryListerTest, OneFileRequestListsTheFileTheExistenceTestOpens) {
  file("c/FILES/Doom.Zip", 2411918, 1993, 12, 10, 23, 5);
  file("c/FILES/README", 1024, 1995, 3, 15, 8, 0);
  struct Case {
    const char* fileName;
    DateOrder dateOrder;
    const char* fileLine;
    const char* summary;
  };
  // 10 December tells the three date orders apart: 12-10-93, 10-12-93 and 93-12-10. The name is
  // found whatever its case, and "README." with its bare dot finds the file without an extension,
  // so a name read from a line can be asked for again.
  const Case cases[] = {
      {"DOOM.ZIP", DateOrder::monthDayYear, "DOOM     ZIP     2,411,918 12-10-93  11:05p",
       "        1 file(s)      2,411,918 bytes"},
      {"doom.zip", DateOrder::dayMonthYear, "DOOM     ZIP     2,411,918 10-12-93  11:05p", "        1 file(s)      2,411,918 bytes"},
      {"DOOM.ZIP", DateOrder::yearMonthDay, "DOOM     ZIP     2,411,918 93-12-10  11:05p", "        1 file(s)      2,411,918 bytes"},
      {"README.", DateOrder::monthDayYear, "README               1,024 03-15-95   8:00a", "        1 file(s)          1,024 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    DosPaths dos = paths();
    std::vector<std::string> lines = listingLines(dos, c.dateOrder, oneFileCommand("C:\\FILES\\", c.fileName));
    // Four lines of heading, the file, the summary and the free space.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], " Directory of C:\\FILES");
    EXPECT_EQ(lines[4], c.fileLine);
    EXPECT_EQ(lines[5], c.summary);
    expectFreeLine(lines[6]);
  }
}

TEST_F(DirectoryListerTest, RequestsThatMatchNothingSayFileNotFound) {
  file("c/FILES/COMMAND.COM", 54645, 1994, 5, 31, 6, 22);
  file("c/FILES/LongFileName.txt", 7, 1995, 1, 1, 0, 0);
  file("c/FILES/A+B.ZIP", 7, 1995, 1, 1, 0, 0);
  file("c/EMPTY/.hidden", 7, 1995, 1, 1, 0, 0);
  // Windows has no named pipes.
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((temp / "c/FILES/PIPE").c_str(), 0600), 0);
#endif
  struct Case {
    const char* what;
    ListingRequest request;
    const char* heading;
  };
  // Several of these exist on the disk and are still not found: a long name and one with a plus
  // sign are no DOS names, a one-file request takes no directory, and a path inside the file name
  // is not followed out of the requested directory.
  const Case cases[] = {
      {"missing file", oneFileCommand("C:\\FILES\\", "NOTHERE.ZIP"), " Directory of C:\\FILES"},
      {"a missing name in small letters", oneFileCommand("C:\\FILES\\", "nothere.zip"), " Directory of C:\\FILES"},
      {"long name", oneFileCommand("C:\\FILES\\", "LongFileName.txt"), " Directory of C:\\FILES"},
      {"invalid name", oneFileCommand("C:\\FILES\\", "A+B.ZIP"), " Directory of C:\\FILES"},
      {"a directory", oneFileCommand("C:\\", "FILES"), " Directory of C:\\"},
#ifndef _WIN32
      {"not a regular file", oneFileCommand("C:\\FILES\\", "PIPE"), " Directory of C:\\FILES"},
#endif
      {"outside the directory", oneFileCommand("C:\\BBS\\", "..\\FILES\\COMMAND.COM"), " Directory of C:\\BBS"},
      {"missing directory", allFilesCommand("C:\\NOWHERE\\"), " Directory of C:\\NOWHERE"},
      {"nothing DOS can see", allFilesCommand("C:\\EMPTY\\"), " Directory of C:\\EMPTY"},
      {"unmapped drive", allFilesCommand("e:\\"), " Directory of E:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DosPaths dos = paths();
    std::vector<std::string> lines = listingLines(dos, DateOrder::monthDayYear, c.request);
    // " Directory of " has fourteen characters, so index 14 is the drive letter, in capitals even
    // for the request "e:\". There is no summary and no free-space line after the message.
    std::vector<std::string> expected = {"", " Volume in drive " + std::string(1, c.heading[14]) + " has no label",
                                         c.heading, "", "File not found"};
    EXPECT_EQ(lines, expected);
  }
}

TEST_F(DirectoryListerTest, HeadingShowsTheDirectoryAsRequested) {
  file("c/FILES/COMMAND.COM", 54645, 1994, 5, 31, 6, 22);
  struct Case {
    const char* directory;
    const char* heading;
  };
  // The path is shown much as it was asked for, not as it resolves: slashes and ".." stay. Only
  // the drive letter is put in capitals or supplied, and the closing separator is dropped.
  const Case cases[] = {
      {"C:\\FILES\\", " Directory of C:\\FILES"},
      {"c:/FILES/", " Directory of C:/FILES"},
      {"\\FILES\\", " Directory of C:\\FILES"},    // the current drive
      {"..\\FILES\\", " Directory of C:..\\FILES"},  // relative, as requested
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    DosPaths dos = paths();
    std::vector<std::string> lines = listingLines(dos, DateOrder::monthDayYear, allFilesCommand(c.directory));
    // Four lines of heading, COMMAND.COM, the folder UTIL, the summary and the free space.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], " Volume in drive C has no label");
    EXPECT_EQ(lines[2], c.heading);
    EXPECT_EQ(lines[4], "COMMAND  COM        54,645 05-31-94   6:22a");
  }
}

TEST_F(DirectoryListerTest, ListingOfTheCurrentDirectoryShowsAListingFileLeftThereAsItIs) {
  file("c/BBS/FORUMS.DAT", 2730, 1995, 3, 31, 10, 20);
  // Eighteen characters and the line end make the 20 bytes that the listing must show for this
  // file. Had it been opened for writing on the way, size and date would both differ.
  const std::string stale = "stale listing line\r\n";
  writeBytes(temp / "c/BBS/_1.2", stale);
  stamp(temp / "c/BBS/_1.2", 1994, 1, 2, 3, 4);
  DosPaths dos = paths();
  std::vector<std::string> lines = listingLines(dos, DateOrder::monthDayYear, allFilesCommand("C:\\BBS\\"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], " Directory of C:\\BBS");
  EXPECT_EQ(lines[4], "FORUMS   DAT         2,730 03-31-95  10:20a");
  EXPECT_EQ(lines[5], "_1       2              20 01-02-94   3:04a");
  EXPECT_EQ(lines[6], "        2 file(s)          2,750 bytes");
  EXPECT_EQ(readBytes(temp / "c/BBS/_1.2"), stale);
}

// The restore takes only the file line of a one-file listing: it must be
// the one line of the whole listing that is a file line, or none.
TEST_F(DirectoryListerTest, OneFileLineIsTheFileLineOfTheListing) {
  file("c/FILES/Doom.Zip", 2411918, 1993, 12, 10, 23, 5);
  file("c/FILES/README", 1024, 1995, 3, 15, 8, 0);
  file("c/FILES/SUB/INNER.TXT", 1, 1995, 3, 15, 8, 0);
  // Beside plain hits and a miss there are names that lead elsewhere: a sub-folder, paths into and
  // out of the directory, and an empty name. The shortcut must refuse exactly what the full
  // listing refuses.
  for (const char* fileName : {"DOOM.ZIP", "doom.zip", "README.", "README", "SUB", "MISSING.ZIP",
                               "SUB\\INNER.TXT", "..\\FILES\\README", ""}) {
    SCOPED_TRACE(fileName);
    DosPaths dos = paths();
    ListingRequest request = oneFileCommand("C:\\FILES\\", fileName);
    std::vector<std::string> fileLines;
    for (const std::string& line : listingLines(dos, DateOrder::yearMonthDay, request)) {
      if (isFileLine(line)) fileLines.push_back(line);
    }
    std::optional<std::string> line = oneFileLine(dos, DateOrder::yearMonthDay, request);
    // At most one line can match a one-file request; the comparison then expects that line, or no
    // value when there is none.
    ASSERT_LE(fileLines.size(), 1u);
    EXPECT_EQ(line, fileLines.empty() ? std::nullopt : std::optional<std::string>(fileLines.front()));
  }
}

// A listing has no command line: a directory far past the 124 bytes of a
// DOS command line is listed, whole and for one file.
TEST_F(DirectoryListerTest, DirectoryOfAnyLengthIsListed) {
  // The stale text is itself a proper file line, so it would show up as a result if the file were
  // read.
  const std::string stale = "FORUMS   DAT         2,730 03-31-95  10:20a\r\n";
  writeBytes(temp / "c/BBS/_1.2", stale);
  testing::DeepFolder deep = testing::deepFolder("c", "C:\\");
  const std::string& directory = deep.dos;
  // Guards the test's own premise, as the check on the command text does below: a shorter
  // directory would prove nothing about the 124 bytes.
  ASSERT_GT(directory.size(), 130u);
  file(deep.host + "/FILE.ZIP", 1024, 1995, 3, 15, 8, 0);

  DosPaths dos = paths();
  ListingRequest all = allFilesCommand(directory);
  ASSERT_GT(all.text.size(), 124u);
  std::vector<std::string> lines = listingLines(dos, DateOrder::monthDayYear, all);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], " Directory of " + directory.substr(0, directory.size() - 1));
  EXPECT_EQ(lines[4], "FILE     ZIP         1,024 03-15-95   8:00a");
  EXPECT_EQ(lines[5], "        1 file(s)          1,024 bytes");

  ListingRequest one = oneFileCommand(directory, "FILE.ZIP");
  // Compared with the line of the whole listing, so that the two ways agree on a long path as
  // well. A missing file there gives no value rather than an error.
  EXPECT_EQ(oneFileLine(dos, DateOrder::monthDayYear, one), std::optional<std::string>(lines[4]));
  EXPECT_EQ(oneFileLine(dos, DateOrder::monthDayYear, oneFileCommand(directory, "MISSING.ZIP")), std::nullopt);
  // A listing file in the current directory is neither read nor touched.
  EXPECT_EQ(readBytes(temp / "c/BBS/_1.2"), stale);
}

TEST_F(DirectoryListerTest, FreeSpaceIsAskedOnlyForTheLineThatShowsItAndOncePerDirectory) {
  file("c/FILES/COMMAND.COM", 54645, 1994, 5, 31, 6, 22);
  DosPaths dos = paths();
  std::optional<std::string> first = freeSpaceLine(dos, listDirectory(dos, DateOrder::monthDayYear, allFilesCommand("C:\\FILES\\")));
  ASSERT_TRUE(first);
  expectFreeLine(*first);
  // Four megabytes less free space: the run goes on showing the figure it
  // asked for first.
  writeBytes(temp / "c/FILES/FILLER.DAT", std::string(4 << 20, 'x'));
  // Another request for the same directory through the same DosPaths gives the same text, so the
  // figure is remembered there and not in the listing. A directory that was not found has no such
  // line.
  EXPECT_EQ(freeSpaceLine(dos, listDirectory(dos, DateOrder::monthDayYear, oneFileCommand("C:\\FILES\\", "COMMAND.COM"))), first);
  EXPECT_EQ(freeSpaceLine(dos, listDirectory(dos, DateOrder::monthDayYear, allFilesCommand("C:\\NOWHERE\\"))), std::nullopt);
}

TEST_F(DirectoryListerTest, ListingFileLeftInTheCurrentDirectoryIsRemovedNeverFollowed) {
  const fs::path listingFile = temp / "c/BBS/_1.2";
  const fs::path outside = temp / "outside";
  const std::string secret = "root:x:0:0:root:/root:/bin/sh\n";
  struct Case {
    const char* what;
    // Makes the thing to be found at the first path; the second is a folder outside the board that
    // links may point into.
    void (*make)(const fs::path& at, const fs::path& elsewhere);
    bool stays;
  };
  // Whatever stands in the place of the listing file must go, unless it is a directory, which is
  // left with its contents.
  const Case cases[] = {
      {"a file", [](const fs::path& at, const fs::path&) { writeBytes(at, "STALE    ZIP        12,345 05-31-94\r\n"); },
       false},
      {"a read-only file", [](const fs::path& at, const fs::path&) {
         writeBytes(at, "stale");
         fs::permissions(at, fs::perms::owner_read);
       }, false},
      // No owners, links or named pipes on Windows.
#ifndef _WIN32
      {"a read-only file of another user", [](const fs::path& at, const fs::path&) {
         writeBytes(at, "stale");
         // Giving a file to another user takes special rights on most systems, so this case needs
         // a run that has them.
         ASSERT_EQ(::chown(at.c_str(), 4242, 4242), 0);
         fs::permissions(at, fs::perms::owner_read);
       }, false},
      {"a link to a file elsewhere", [](const fs::path& at, const fs::path& elsewhere) {
         fs::create_symlink(elsewhere / "passwd", at);
       }, false},
      {"a link to a directory", [](const fs::path& at, const fs::path& elsewhere) { fs::create_symlink(elsewhere, at); },
       false},
      {"a link to nothing", [](const fs::path& at, const fs::path& elsewhere) {
         fs::create_symlink(elsewhere / "missing", at);
       }, false},
      {"a named pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, false},
#endif
      {"a directory", [](const fs::path& at, const fs::path&) {
         fs::create_directory(at);
         writeBytes(at / "KEEP.TXT", "kept");
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A link is removed here without touching its target, which is why the outside folder is
    // cleared separately.
    fs::remove_all(listingFile);
    fs::remove_all(outside);
    fs::create_directories(outside);
    writeBytes(outside / "passwd", secret);
    // The exact permissions are set so that a change made through a link, and not only a write,
    // would be noticed afterwards.
    fs::permissions(outside / "passwd", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    c.make(listingFile, outside);

    DosPaths dos = paths();
    ASSERT_NO_THROW(removeStaleListing(dos));
    EXPECT_EQ(fs::exists(fs::symlink_status(listingFile)), c.stays);
    DosPaths::EntryKind kind;
    EXPECT_EQ(dos.findEntry("_1.2", kind).has_value(), c.stays);  // the cache knows
    EXPECT_EQ(readBytes(outside / "passwd"), secret);
#ifdef _WIN32
    // Windows shows the owner's bits to all: the file is still not read-only.
    EXPECT_EQ(fs::status(outside / "passwd").permissions() & fs::perms::owner_write, fs::perms::owner_write);
#else
    EXPECT_EQ(fs::status(outside / "passwd").permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
    // The outside folder must hold the one file and nothing else: nothing deleted there, and
    // nothing created through the link to a missing name.
    std::vector<fs::path> left;
    for (const auto& item : fs::directory_iterator(outside)) left.push_back(item.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"passwd"});
    if (c.stays) {
      EXPECT_EQ(readBytes(listingFile / "KEEP.TXT"), "kept");
    }
    // A second call finds either nothing or the directory that stays, and must be quiet in both
    // cases.
    EXPECT_NO_THROW(removeStaleListing(dos));
  }

  // The directory cache is asked, not the host: a board without a _1.2
  // pays nothing for it, and one made behind the program's back after the
  // cache read the directory is left to the next run.
  fs::remove_all(listingFile);
  DosPaths dos = paths();
  // The failed search is needed for its effect: it makes the cache read the directory while _1.2
  // is not there, so the file written next is unknown to this DosPaths.
  EXPECT_THROW(dos.findExisting("_1.2"), Failure);
  writeBytes(listingFile, "made behind the program's back");
  EXPECT_NO_THROW(removeStaleListing(dos));
  EXPECT_TRUE(fs::exists(listingFile));
  // A new DosPaths reads the directory afresh and so finds the file that the old one could not
  // know of.
  DosPaths nextRun = paths();
  removeStaleListing(nextRun);
  EXPECT_FALSE(fs::exists(listingFile));
}

// The facts of a directory gathered ahead while an area's entries are
// checked stand in for a stat of every file when the listing is made, but
// only while the program has changed nothing in that directory.
// A size too wide for its fourteen columns pushes the rest of the line to
// the right; no column of it is lost.
TEST_F(DirectoryListerTest, ASizeWiderThanItsColumnsPushesTheRestRight) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine makes no sparse file of 100 GB: SetEndOfFile answers 'file too large'";
#else
  // 99,999,999,999 has fourteen characters and just fills the columns, touching the extension.
  // 123,456,789,012 has fifteen, so its date begins one column further right.
  file("c/WIDE/EDGE.BIN", 99999999999, 1999, 12, 31, 0, 59);
  file("c/WIDE/WIDE.BIN", 123456789012, 1999, 12, 31, 13, 5);
  DosPaths dos = paths();
  std::vector<std::string> lines = listingLines(dos, DateOrder::monthDayYear, allFilesCommand("C:\\WIDE\\"));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[4], "EDGE     BIN99,999,999,999 12-31-99  12:59a");
  EXPECT_EQ(lines[5], "WIDE     BIN123,456,789,012 12-31-99   1:05p");
#endif
}

// The gathering thread learns each day's UTC offset once; on the days the
// clocks change, and on the others, its dates are those of localtime_r.
TEST_F(DirectoryListerTest, DatesGatheredAheadAreLocalTimesAcrossClockChanges) {
#ifdef _WIN32
  GTEST_SKIP() << "the zone is set through TZ, which Windows's own local time does not read";
#else
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
  // Around the changes of 2024 (01:00 UTC on March 31 and October 27), an
  // ordinary day, and a date before 1970.
  const time_t moments[] = {1711846799, 1711846800, 1711850400, 1711843200, 1729990799, 1729990800,
                            1729994400, 1729987200, 1718000000, 1718020000, -86400 * 400 + 3600};
  // The number in the name is the place in the list of moments, so F0 and F1 are the two files one
  // second apart at the spring change.
  int n = 0;
  for (time_t moment : moments) {
    fs::path path = temp / ("c/DST/F" + std::to_string(n++) + ".TXT");
    fs::create_directories(path.parent_path());
    writeBytes(path, "x");
    struct timespec times[2] = {{moment, 0}, {moment, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  DosPaths plain = paths();
  std::vector<std::string> direct = listingLines(plain, DateOrder::monthDayYear, allFilesCommand("C:\\DST\\"));
  DosPaths dos = paths();
  DirectoryGathering gathering;
  gathering.start(dos, "C:\\DST\\", DateOrder::monthDayYear);
  std::vector<std::string> gathered = listingLines(dos, DateOrder::monthDayYear, allFilesCommand("C:\\DST\\"), &gathering);
  ASSERT_EQ(gathered.size(), direct.size());
  // The last line is left out: it is the free space, which other work on the disk may change
  // between the two listings.
  for (std::size_t i = 0; i + 1 < direct.size(); ++i) EXPECT_EQ(gathered[i], direct[i]) << i;
  // The direct listing is localtime_r's own: 00:59:59 UTC is still winter time.
  EXPECT_NE(std::find(direct.begin(), direct.end(), "F0       TXT             1 03-31-24   1:59a"), direct.end());
  // One second later the clock has gone from 1:59 to 3:00. An offset taken once for the whole day
  // would get one of the two files wrong.
  EXPECT_NE(std::find(direct.begin(), direct.end(), "F1       TXT             1 03-31-24   3:00a"), direct.end());
#endif
}

// A directory of many thousand files is stat-ed in parts side by side, in
// the order of the inodes: its listing is the same, name by name.
TEST_F(DirectoryListerTest, ALargeDirectoryIsListedWholeAndInNameOrder) {
  constexpr int count = 20000;
  std::vector<int> shuffled(count);
  // 7919 shares no factor with 20000, so the products run through every number below count exactly
  // once, in a scattered order.
  for (int i = 0; i < count; ++i) shuffled[i] = (i * 7919) % count;  // created out of name order
  for (int i : shuffled) {
    char name[16];
    std::snprintf(name, sizeof name, "F%06d.TXT", i);
    // Sizes stay below 997 and need no comma, and days stay at 28 or below, so they are valid in
    // every month.
    file(std::string("c/BIG/") + name, i % 997, 1995, 1 + i % 12, 1 + i % 28, i % 24, i % 60);
  }
  DosPaths dos = paths();
  std::vector<std::string> lines = listingLines(dos, DateOrder::monthDayYear, allFilesCommand("C:\\BIG\\"));
  // Six lines beside the files: four of heading, the summary and the free space.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(count) + 6);
  for (int i = 0; i < count; i += 1) {
    char expected[64];
    // Hours 0 and 12 are both shown as 12, the letter telling them apart. File 13, for example,
    // has 13 bytes, is dated 02-14-95 and shows 1:13p.
    int hour = i % 24 % 12 == 0 ? 12 : i % 24 % 12;
    std::snprintf(expected, sizeof expected, "F%06d  TXT %13d %02d-%02d-95  %2d:%02d%c", i, i % 997, 1 + i % 12,
                  1 + i % 28, hour, i % 60, i % 24 < 12 ? 'a' : 'p');
    ASSERT_EQ(lines[4 + static_cast<std::size_t>(i)], expected) << i;
  }
}

// Regular files that DOS cannot see are kept beside the listing, never in
// it, whether the listing gathers the facts itself, takes them gathered
// ahead, or stats a large directory in parts side by side.
TEST_F(DirectoryListerTest, RegularFilesWithoutAnEightThreeNameAreKeptApartFromTheListing) {
#ifdef _WIN32
  GTEST_SKIP() << "std::filesystem makes no symbolic links on Windows (not_supported)";
#else
  // The first round has only the few special files; the second adds enough to make the directory a
  // large one.
  for (int many : {0, 20000}) {
    SCOPED_TRACE(many);
    fs::remove_all(temp / "c/MIXED");
    fs::create_directories(temp / "c/MIXED");
    for (int i = 0; i < many; ++i) {
      writeBytes(temp / "c/MIXED" / std::string("F").append(std::to_string(i)).append(".TXT"), "");
    }
    file("c/MIXED/KEEP.ZIP", 3, 1995, 3, 1, 10, 0);
    file("c/MIXED/A long name.zip", 1234, 1995, 3, 1, 10, 0);
    file("c/MIXED/zz.tar.gz", 7, 1995, 3, 1, 10, 0);
    fs::create_directories(temp / "c/MIXED/A long folder");
    fs::create_symlink("A long name.zip", temp / "c/MIXED/Linked name.zip");
    fs::create_symlink("gone", temp / "c/MIXED/Dangling name.zip");
    // In byte order of the names. The link counts with the 1234 bytes of its target, while the
    // long-named folder and the link to nothing are left out, being no regular files. Two dots are
    // enough to make zz.tar.gz no DOS name.
    const std::vector<std::pair<std::string, std::uint64_t>> expected = {
        {"A long name.zip", 1234}, {"Linked name.zip", 1234}, {"zz.tar.gz", 7}};
    auto hostOnly = [](const Listing& listing) {
      std::vector<std::pair<std::string, std::uint64_t>> names;
      for (const HostOnlyFile& file : listing.hostOnly) names.emplace_back(file.name, file.size);
      return names;
    };
    DosPaths plain = paths();
    Listing direct = listDirectory(plain, DateOrder::monthDayYear, allFilesCommand("C:\\MIXED\\"));
    EXPECT_EQ(hostOnly(direct), expected);
    // The one beside the many is KEEP.ZIP.
    EXPECT_EQ(direct.files.size(), static_cast<std::size_t>(many) + 1);

    DosPaths dos = paths();
    DirectoryGathering gathering;
    gathering.start(dos, "C:\\MIXED\\", DateOrder::monthDayYear);
    Listing gathered = listDirectory(dos, DateOrder::monthDayYear, allFilesCommand("C:\\MIXED\\"), &gathering);
    EXPECT_EQ(hostOnly(gathered), expected);
    EXPECT_EQ(ordeline::listingLines(gathered), ordeline::listingLines(direct));
  }
#endif
}

// Whether a directory holds a file that a listing shows: the test that
// tells an unmounted disc's bare mount point from an area with files.
TEST_F(DirectoryListerTest, HoldsListedFileLooksForARegularFileOfAnEightThreeName) {
#ifdef _WIN32
  GTEST_SKIP() << "its cases need a named pipe and symbolic links: none on Windows";
#else
  struct Case {
    const char* what;
    void (*make)(const fs::path& dir);
    bool holds;
  } cases[] = {
      {"nothing", [](const fs::path&) {}, false},
      {"sub-folders, long names, dot files, a _1.2 and a pipe", [](const fs::path& dir) {
         fs::create_directories(dir / "SUB");
         writeBytes(dir / "A long name.zip", "x");
         writeBytes(dir / ".hidden", "x");
         writeBytes(dir / "_1.2", "x");
         ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
       }, false},
      {"the excepted file, and a link to it", [](const fs::path& dir) {
         // The exception goes by the file and not by its name, so a link to the excepted file does
         // not count either.
         writeBytes(dir / "LIST.LST", "x");
         fs::create_symlink("LIST.LST", dir / "LINK.LST");
       }, false},
      {"a link to a folder", [](const fs::path& dir) { fs::create_directory_symlink("..", dir / "UP"); }, false},
      {"a file", [](const fs::path& dir) { writeBytes(dir / "a.zip", "x"); }, true},
      {"a link to a file", [](const fs::path& dir) {
         // The target has no DOS name, but the link has one and leads to a regular file, which is
         // enough.
         writeBytes(dir / ".real", "x");
         fs::create_symlink(".real", dir / "LINK.ZIP");
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(temp / "c/AREA");
    fs::create_directories(temp / "c/AREA");
    c.make(temp / "c/AREA");
    // True only for the case that makes LIST.LST. In the others the stamp is asked for a file that
    // is not there, and the answer must not suffer from it.
    bool listHere = fs::exists(temp / "c/AREA/LIST.LST");
    DosPaths dos = paths();
    EXPECT_EQ(holdsListedFile(dos, "C:\\AREA\\", fileStamp(dos.disk(), testing::hostPathOf(temp / "c/AREA/LIST.LST"))), c.holds);
    // Without the exception the list is a file like any other.
    EXPECT_EQ(holdsListedFile(dos, "C:\\AREA", std::nullopt), c.holds || listHere);
  }
  DosPaths dos = paths();
  EXPECT_FALSE(holdsListedFile(dos, "C:\\NOWHERE\\", std::nullopt));
#endif
}

TEST_F(DirectoryListerTest, ListingGatheredAheadStandsInUntilTheProgramChangesTheDirectory) {
  file("c/FILES/COMMAND.COM", 54645, 1994, 5, 31, 6, 22);
  file("c/FILES/doom.zip", 2411918, 1993, 12, 10, 23, 5);
  file("c/FILES/Abc.txt", 1, 2000, 1, 1, 9, 0);
  file("c/FILES/abc.TXT", 3, 2000, 1, 1, 9, 0);
  file("c/FILES/LongFileName.txt", 7, 1995, 1, 1, 0, 0);

  // The lines but the free space, which other work on the disk changes.
  auto listed = [&](DosPaths& dos, DirectoryGathering* gathering) {
    std::vector<std::string> lines = listingLines(dos, DateOrder::monthDayYear, allFilesCommand("C:\\FILES\\"), gathering);
    // The free-space line is the last one and is dropped.
    if (!lines.empty()) lines.pop_back();
    return lines;
  };
  DosPaths plain = paths();
  const std::vector<std::string> asListedThen = listed(plain, nullptr);

  {
    SCOPED_TRACE("gathered ahead, nothing changed since");
    DosPaths dos = paths();
    DirectoryGathering gathering;
    gathering.start(dos, "C:\\FILES\\", DateOrder::monthDayYear);
    EXPECT_EQ(listed(dos, &gathering), asListedThen);
  }
  {
    SCOPED_TRACE("a change behind the program's back after the gathering is not seen");
    DosPaths dos = paths();
    DirectoryGathering gathering;
    gathering.start(dos, "C:\\FILES\\", DateOrder::monthDayYear);
    // Waits until the facts are taken; otherwise the change below might come first and be gathered
    // with them.
    gathering.wait();
#ifdef _WIN32
    fs::resize_file(temp / "c/FILES/COMMAND.COM", 99);
#else
    ASSERT_EQ(::truncate((temp / "c/FILES/COMMAND.COM").c_str(), 99), 0);
#endif
    EXPECT_EQ(listed(dos, &gathering), asListedThen);
    stamp(temp / "c/FILES/COMMAND.COM", 1994, 5, 31, 6, 22);
#ifdef _WIN32
    fs::resize_file(temp / "c/FILES/COMMAND.COM", 54645);
#else
    ASSERT_EQ(::truncate((temp / "c/FILES/COMMAND.COM").c_str(), 54645), 0);
#endif
    // Restoring the size set a new time, so the stamp is repeated. The cases below compare with
    // the first listing and need the file as it was.
    stamp(temp / "c/FILES/COMMAND.COM", 1994, 5, 31, 6, 22);
  }
  // What the program writes, creates or deletes there after the gathering
  // shows in the listing.
  struct Change {
    const char* what;
    void (*make)(DosPaths&);
    const char* changedLine;  // the line that must show, or that must be gone
    bool shows;
  };
  // The files are not put back between these cases. The first adds "x" and a line end to
  // COMMAND.COM, three bytes, so 54,645 becomes 54,648.
  const Change changes[] = {
      {"a file written", [](DosPaths& dos) {
         TextFile grown = openForAppending(dos, "C:\\FILES\\COMMAND.COM");
         writeLine(grown, "x");
         closeFile(grown);
       }, "COMMAND  COM        54,648", true},
      {"a file created", [](DosPaths& dos) {
         TextFile made = openForWriting(dos, "C:\\FILES\\NEW.TXT");
         closeFile(made);
       }, "NEW      TXT             0", true},
      {"a file deleted", [](DosPaths& dos) { deleteFile(dos, "C:\\FILES\\DOOM.ZIP"); },
       "DOOM     ZIP     2,411,918", false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    DosPaths dos = paths();
    DirectoryGathering gathering;
    gathering.start(dos, "C:\\FILES\\", DateOrder::monthDayYear);
    gathering.wait();
    // The change goes through the same DosPaths that the gathering was started with, which is how
    // the facts gathered ahead are known to be out of date.
    change.make(dos);
    std::vector<std::string> lines = listed(dos, &gathering);
    bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      // Only the beginning of the line is compared, since a file just written bears the present
      // time.
      return line.rfind(change.changedLine, 0) == 0;
    });
    EXPECT_EQ(found, change.shows);
    EXPECT_NE(lines, asListedThen);
  }
}

}  // namespace
}  // namespace ordeline
