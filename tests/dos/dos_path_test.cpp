#include "dos/dos_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/failure.h"
#include "dos/file_rules.h"
#include "dos/text_file.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeBytes;

// A board on two drives:
//   c/  = C:   BBS/FORUMS.DAT, BBS/Readme, BBS/sub/, Files/ABC.txt Abc.txt abc.TXT, Files/A+B
//   c/BBS/dd/ = D:   (a drive inside another)   LIST.TXT
//   e/  (not mapped)   X.TXT
class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"c/BBS/sub", "c/Files", "c/BBS/dd", "e"}) fs::create_directories(temp / dir);
    for (const char* file : {"c/BBS/FORUMS.DAT", "c/BBS/Readme", "c/Files/ABC.txt", "c/Files/Abc.txt",
                             "c/Files/abc.TXT", "c/Files/A+B", "c/BBS/dd/LIST.TXT", "e/X.TXT"}) {
      writeBytes(temp / file, "x");
    }
  }

  DosPaths pathsIn(const std::string& currentDir) {
    return DosPaths({{'C', testing::hostPathOf(temp / "c")}, {'D', testing::hostPathOf(temp / "c/BBS/dd")}}, testing::hostPathOf(temp / currentDir));
  }

  TempDir temp;
};

TEST_F(DosPathTest, ResolvesDrivesSeparatorsCaseAndTrailingPoints) {
  DosPaths paths = pathsIn("c/BBS/sub");
  struct Case {
    const char* dosPath;
    const char* host;  // below the temp dir
  };
  const Case cases[] = {
      {"C:\\BBS\\FORUMS.DAT", "c/BBS/FORUMS.DAT"},
      {"c:\\bbs\\forums.dat", "c/BBS/FORUMS.DAT"},      // lower-case drive and names
      {"C:/BBS/FORUMS.DAT", "c/BBS/FORUMS.DAT"},        // forward slashes
      {"C:BBS\\FORUMS.DAT", "c/BBS/FORUMS.DAT"},        // a drive's current directory is its root
      {"C:\\\\BBS\\\\FORUMS.DAT", "c/BBS/FORUMS.DAT"},  // empty components skipped
      {"C:\\BBS\\README.", "c/BBS/Readme"},             // trailing point dropped, then case
      {"C:\\BBS\\README . .", "c/BBS/Readme"},          // trailing points and blanks
      {"C:\\BBS.\\FORUMS.DAT", "c/BBS/FORUMS.DAT"},
      {"C:\\BBS\\", "c/BBS"},
      {"C:\\", "c"},
      {"C:", "c"},
      {"C:\\.\\BBS\\.\\FORUMS.DAT", "c/BBS/FORUMS.DAT"},
      {"C:\\..\\..\\BBS\\FORUMS.DAT", "c/BBS/FORUMS.DAT"},  // ".." stops at the drive's root
      {"C:\\BBS\\SUB\\..\\..\\..\\FILES", "c/Files"},
      {"D:\\LIST.TXT", "c/BBS/dd/LIST.TXT"},
      {"D:\\..\\FORUMS.DAT", ""},                        // D's root is not C:\BBS: fails
      {"..\\FORUMS.DAT", "c/BBS/FORUMS.DAT"},            // relative to the current directory
      {"..\\..\\..\\..\\FILES\\ABC.TXT", "c/Files/ABC.txt"},  // clamped at C:'s root
      {"", "c/BBS/sub"},
      {".", "c/BBS/sub"},
      {"\\BBS\\FORUMS.DAT", "c/BBS/FORUMS.DAT"},        // rooted: the current drive C:
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosPath);
    if (*c.host == '\0') {
      EXPECT_THROW(paths.findExisting(c.dosPath), Failure);
    } else {
      EXPECT_EQ(paths.findExisting(c.dosPath), temp / c.host);
    }
  }
}

TEST_F(DosPathTest, CaseFreeLookupPrefersExactNameThenFirstInByteOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names are blind to case: the case twins ABC.txt, Abc.txt and abc.TXT are one file there";
#else
  DosPaths paths = pathsIn("c");
  EXPECT_EQ(paths.findExisting("C:\\FILES\\abc.txt"), temp / "c/Files/ABC.txt");  // ABC < Abc < abc
  EXPECT_EQ(paths.findExisting("C:\\FILES\\abc.TXT"), temp / "c/Files/abc.TXT");
  EXPECT_EQ(paths.findExisting("C:\\Files\\Abc.txt"), temp / "c/Files/Abc.txt");
  EXPECT_EQ(paths.findForCreating("C:\\FILES\\ABC.TXT"), temp / "c/Files/ABC.txt");
  const std::vector<std::string> expected = {"A+B", "ABC.txt", "Abc.txt", "abc.TXT"};
  EXPECT_EQ(paths.namesIn(testing::hostPathOf(temp / "c/Files")).all(), expected);
#endif
}

TEST_F(DosPathTest, RootedPathUsesTheDeepestDriveHoldingTheCurrentDirectory) {
  DosPaths inD = pathsIn("c/BBS/dd");
  EXPECT_EQ(inD.currentDrive(), 'D');
  EXPECT_EQ(inD.findExisting("\\LIST.TXT"), temp / "c/BBS/dd/LIST.TXT");
  EXPECT_EQ(inD.findExisting("\\..\\LIST.TXT"), temp / "c/BBS/dd/LIST.TXT");
  EXPECT_EQ(inD.findExisting("..\\LIST.TXT"), temp / "c/BBS/dd/LIST.TXT");  // relative: clamped at D:'s root
  EXPECT_EQ(inD.driveOf(testing::hostPathOf(temp / "c/BBS/FORUMS.DAT")), 'C');
  EXPECT_EQ(inD.driveOf(testing::hostPathOf(temp / "c/BBS/dd/LIST.TXT")), 'D');
  EXPECT_EQ(inD.driveOf(testing::hostPathOf(temp / "e/X.TXT")), std::nullopt);
  EXPECT_EQ(inD.driveOf(testing::hostPathOf(temp / "cc")), std::nullopt);  // a name that merely starts like c

  DosPaths inC = pathsIn("c/Files");
  EXPECT_EQ(inC.currentDrive(), 'C');
  EXPECT_EQ(inC.findExisting("\\BBS\\FORUMS.DAT"), temp / "c/BBS/FORUMS.DAT");

  // Outside every drive the current drive is C for naming, and the home is
  // the root of the paths that start at it: rooted paths start there and
  // ".." stops there, so that no host directory above it is reached.
  DosPaths outside = pathsIn("e");
  EXPECT_EQ(outside.currentDrive(), 'C');
  EXPECT_EQ(outside.findExisting("X.TXT"), temp / "e/X.TXT");
  std::string up;
  for (std::size_t i = 0; i < 40; ++i) up += "..\\";
  for (std::string path : {"\\X.TXT", "/X.TXT", "\\\\X.TXT", "\\..\\..\\X.TXT", "..\\X.TXT"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(outside.findExisting(path), temp / "e/X.TXT");
  }
  EXPECT_EQ(outside.findExisting(up + "X.TXT"), temp / "e/X.TXT");
  // The host path from the host's root, or climbing to it, finds nothing.
  std::string rooted;
  for (const fs::path& part : temp.path().relative_path()) rooted += "\\" + testing::hostPathOf(part);
  EXPECT_THROW(outside.findExisting(rooted + "\\E\\X.TXT"), Failure);
  EXPECT_THROW(outside.findExisting(up + rooted.substr(1) + "\\E\\X.TXT"), Failure);
  EXPECT_THROW(outside.findExisting("..\\C\\BBS\\FORUMS.DAT"), Failure);

  DosPaths noDrives({}, testing::hostPathOf(temp / "e"));
  EXPECT_EQ(noDrives.currentDrive(), 'C');
  EXPECT_THROW(noDrives.findExisting("C:\\BBS"), Failure);
}

TEST_F(DosPathTest, DriveReachedThroughALinkStillHoldsTheCurrentDirectory) {
#ifdef _WIN32
  GTEST_SKIP() << "std::filesystem makes no symbolic links on Windows (not_supported)";
#else
  fs::create_directory_symlink(temp / "c", temp / "link");
  DosPaths paths({{'C', testing::hostPathOf(temp / "link")}}, testing::hostPathOf(temp / "c/BBS"));
  EXPECT_EQ(paths.currentDrive(), 'C');
  EXPECT_EQ(paths.findExisting("\\FILES\\ABC.txt"), temp / "link/Files/ABC.txt");
  EXPECT_EQ(paths.findExisting("..\\..\\..\\FILES\\abc.TXT"), temp / "link/Files/abc.TXT");
#endif
}

TEST_F(DosPathTest, RefusesInvalidNamesUnmappedDrivesAndMissingParts) {
  // Host names that exist, so that only the DOS rule can refuse them.
  const char* const invalid[] = {"A*B", "A?B", "A\"B", "A<B", "A>B", "A|B", "A+B",
                                 "A=B", "A;B", "A,B", "A[B", "A]B", "A\x01" "B", "A\x1f" "B"};
  // Windows refuses most of them as names itself: there they stay DOS paths alone.
  for (const char* name : invalid) {
#ifdef _WIN32
    if (std::string_view("*?\"<>|\x01\x1f").find(name[1]) != std::string_view::npos) continue;
#endif
    writeBytes(temp / "c" / name, "x");
  }
  DosPaths paths = pathsIn("c");
  for (const char* name : invalid) {
    SCOPED_TRACE(name);
    EXPECT_THROW(paths.findExisting(std::string("C:\\") + name), Failure);
    EXPECT_THROW(paths.findForCreating(std::string("C:\\") + name), Failure);
    EXPECT_THROW(paths.findExisting(std::string("C:\\") + name + "\\X"), Failure);
  }
  const char* const failing[] = {
      "E:\\X.TXT",                  // unmapped drive
      "e:\\X.TXT",
      "C:\\FILES\\...",             // only points: no name
      "C:\\NOWHERE\\X.TXT",         // missing directory
      "C:\\BBS\\FORUMS.DAT\\X",     // a file is no directory
      "C:\\BBS\\FORUMS.DAT\\",
      "C:\\BBS\\FORUMS.DAT\\..\\FORUMS.DAT",
      "C:\\BBS\\MISSING.DAT",
  };
  for (const char* dosPath : failing) {
    SCOPED_TRACE(dosPath);
    EXPECT_THROW(paths.findExisting(dosPath), Failure);
  }
  for (const char* dosPath : {"E:\\NEW.TXT", "C:\\NOWHERE\\NEW.TXT", "C:\\BBS\\FORUMS.DAT\\NEW.TXT", "C:\\NEWDIR\\"}) {
    SCOPED_TRACE(dosPath);
    EXPECT_THROW(paths.findForCreating(dosPath), Failure);
  }
  try {
    paths.findExisting("Q:\\A.LST");
    ADD_FAILURE() << "unmapped drive accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "Q:\\A.LST: drive Q: is not mapped");
  }
  try {
    paths.findExisting("C:\\X\\A.LST");
    ADD_FAILURE() << "missing directory accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "C:\\X\\A.LST: no such directory \"X\"");
  }
}

TEST_F(DosPathTest, CreatingGivesTheNameAsWrittenInTheExistingDirectory) {
  DosPaths paths = pathsIn("c");
  EXPECT_EQ(paths.findForCreating("c:\\bbs\\New.Lst."), temp / "c/BBS/New.Lst");
  EXPECT_EQ(paths.findForCreating("c:\\bbs\\readme"), temp / "c/BBS/Readme");
  EXPECT_EQ(paths.findForCreating("NEW.TXT"), temp / "c/NEW.TXT");
}

// A name of the board's bytes above 0x7F reaches the file the host holds
// for it, found or made: bytes on POSIX, their characters on Windows.
TEST_F(DosPathTest, BoardBytesAboveAsciiReachTheirHostNames) {
#ifdef _WIN32
  const std::string fetes = "F\xC3\xAAtes", cafe = "caf\xC3\xA9.zip", naive = "NA\xC3\x84VE.TXT";
#else
  const std::string fetes = "F\x88tes", cafe = "caf\x82.zip", naive = "NA\x8EVE.TXT";
#endif
  fs::create_directories(testing::pathOfHost(testing::hostPathOf(temp / "c") + hostSeparator + fetes));
  const HostPath folder = testing::hostPathOf(temp / "c") + hostSeparator + fetes;
  writeBytes(testing::pathOfHost(folder + hostSeparator + cafe), "x");
  DosPaths paths = pathsIn("c");
  EXPECT_EQ(paths.findExisting("C:\\F\x88TES\\CAF\x82.ZIP"), folder + hostSeparator + cafe);
  EXPECT_EQ(paths.findForCreating("C:\\F\x88TES\\NA\x8EVE.TXT"), folder + hostSeparator + naive);
  // A board byte of another character is another name.
  EXPECT_THROW(paths.findExisting("C:\\F\x88TES\\CAF\x90.ZIP"), Failure);
  EXPECT_EQ(hostPathFor(paths, "C:\\F\x88TES\\NEW\\NA\x8EVE.TXT"),
            folder + hostSeparator + "NEW" + hostSeparator + naive);
}

TEST_F(DosPathTest, CacheFollowsOwnCreationsAndDeletionsOnly) {
  DosPaths paths = pathsIn("c");
  EXPECT_THROW(paths.findExisting("C:\\BBS\\NEW.LST"), Failure);  // the directory is now cached

  // A file that appears behind the program's back stays unseen for the run:
  // the directory is not read again for each look-up.
  writeBytes(temp / "c/BBS/other.lst", "x");
  EXPECT_THROW(paths.findExisting("C:\\BBS\\OTHER.LST"), Failure);

  TextFile created = openForWriting(paths, "C:\\BBS\\new.lst");
  closeFile(created);
  EXPECT_EQ(paths.findExisting("C:\\BBS\\NEW.LST"), temp / "c/BBS/new.lst");
  const std::vector<std::string> names = paths.namesIn(testing::hostPathOf(temp / "c/BBS")).all();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "new.lst"), names.end());

  TextFile appended = openForAppending(paths, "C:\\BBS\\APPENDED.TXT");
  closeFile(appended);
  EXPECT_EQ(paths.findExisting("C:\\BBS\\appended.txt"), temp / "c/BBS/APPENDED.TXT");

  deleteFile(paths, "C:\\BBS\\NEW.LST");
  EXPECT_FALSE(fs::exists(temp / "c/BBS/new.lst"));
  EXPECT_THROW(paths.findExisting("C:\\BBS\\NEW.LST"), Failure);
  const std::vector<std::string> after = paths.namesIn(testing::hostPathOf(temp / "c/BBS")).all();
  EXPECT_EQ(std::find(after.begin(), after.end(), "new.lst"), after.end());
}

TEST_F(DosPathTest, DeletingOneOfTwoCaseTwinsFindsTheOther) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names are blind to case: the case twins ABC.txt, Abc.txt and abc.TXT are one file there";
#else
  DosPaths paths = pathsIn("c");
  EXPECT_EQ(paths.findExisting("C:\\FILES\\ABC.TXT"), temp / "c/Files/ABC.txt");
  deleteFile(paths, "C:\\FILES\\ABC.txt");
  EXPECT_EQ(paths.findExisting("C:\\FILES\\ABC.TXT"), temp / "c/Files/Abc.txt");
  deleteFile(paths, "C:\\FILES\\Abc.txt");
  EXPECT_EQ(paths.findExisting("C:\\FILES\\ABC.TXT"), temp / "c/Files/abc.TXT");
  // Writing under another case rewrites the one that is left, as on DOS.
  TextFile file = openForWriting(paths, "C:\\FILES\\ABC.TXT");
  closeFile(file);
  const std::vector<std::string> left = {"A+B", "abc.TXT"};
  EXPECT_EQ(paths.namesIn(testing::hostPathOf(temp / "c/Files")).all(), left);
  EXPECT_TRUE(fs::exists(temp / "c/Files/abc.TXT"));
  EXPECT_FALSE(fs::exists(temp / "c/Files/ABC.TXT"));
#endif
}

TEST_F(DosPathTest, OpenFilesAreCountedPerOpening) {
  DosPaths paths = pathsIn("c");
  fs::path file = temp / "c/BBS/FORUMS.DAT";
  paths.noteOpened(testing::hostPathOf(file));
  paths.noteOpened(testing::hostPathOf(temp / "c/BBS/./FORUMS.DAT"));
  paths.noteClosed(testing::hostPathOf(file));
  EXPECT_TRUE(paths.isOpen(testing::hostPathOf(file)));
  paths.noteClosed(testing::hostPathOf(file));
  EXPECT_FALSE(paths.isOpen(testing::hostPathOf(file)));
}

TEST(DosNameTest, DropsTrailingPointsAndBlanksAndRefusesInvalidBytes) {
  struct Case {
    std::string component;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"README.", "README"},
      {"README. . ", "README"},
      {"A.B", "A.B"},
      {" A", " A"},
      {"LONG NAME.TEXT", "LONG NAME.TEXT"},
      {"\x84" "BC", "\x84" "BC"},  // code page 437 letters are fine
      {"", std::nullopt},
      {"...", std::nullopt},
      {"A*", std::nullopt},
      {"A]", std::nullopt},
      {std::string("A\0B", 3), std::nullopt},
      {"A\tB", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    EXPECT_EQ(dosName(c.component), c.name);
  }
}

TEST(DosNameTest, ShortNamesAreWhatDosProgramsSee) {
  struct Case {
    const char* name;
    bool shortName;
  };
  const Case cases[] = {
      {"A", true},           {"COMMAND.COM", true}, {"12345678.123", true}, {"doom.zip", true},
      {"_1.2", true},        {"A.B", true},         {"\x8e" "X.TXT", true},
      {"", false},           {"123456789", false},  {"12345678.1234", false}, {".profile", false},
      {"A.", false},         {"A.B.C", false},      {"A B.TXT", false},      {"A+B", false},
      {"A[1].TXT", false},   {"A\x01", false},      {".", false},            {"..", false},
      {".ordeline-tmp", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isShortName(c.name), c.shortName);
  }
}

// A host name has a DOS name when its board name is a short name: on
// Windows that counts characters, and a character outside code page 437
// leaves none.
TEST(DosNameTest, HostNamesHaveOneWhenTheirBoardNameIsShort) {
  struct Case {
    const char* name;
    bool dosName;
  };
  const Case cases[] = {
      {"A.TXT", true},          {"LONGNAME1.TXT", false}, {"A B.TXT", false}, {".hidden", false},
      {"\xC3\x84RGER.TXT", true},  // UTF-8 of U+00C4, or two bytes of the board's
#ifdef _WIN32
      {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84.TXT", true},  // eight characters
      {"\xE2\x82\xAC.ZIP", false}, {"A\xCC\x88.TXT", false},   {"\xE9t\xE9.zip", false},
#else
      {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84.TXT", false},  // sixteen bytes
      {"\xE2\x82\xAC.ZIP", true},  {"\xE9t\xE9.zip", true},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hasDosName(c.name), c.dosName);
  }
}

}  // namespace
}  // namespace ordeline
