// The Windows host's own disk where it differs from POSIX: the read-only
// attribute as the write bits, a rename over a file that is there, Windows
// links, UTF-16 names and the host's path forms.

#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/disk.h"
#include "host/host_path.h"
#include "support/host_files.h"

namespace ordeline {
namespace {

namespace fs = std::filesystem;

using testing::hostPathOf;

// Asks Windows itself and not the disk under test, so a wrong answer from the disk cannot confirm
// itself. A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set and so passes a
// test for a single attribute; check that the file exists as well.
DWORD attributesOf(const fs::path& path) { return ::GetFileAttributesW(path.c_str()); }

// Wine's ntdll exports this function and Windows' own does not. The library is loaded in every
// process, so the handle needs neither loading nor release.
bool underWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// A directory of its own for each test, on the disk under test.
class WindowsDisk : public ::testing::Test {
 protected:
  // The process number keeps runs at the same time apart, the test's name keeps tests of one run
  // apart. The removal clears what an earlier process with the same number may have left.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("ordeline-disk-" + std::to_string(::GetCurrentProcessId()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The directory stays open for the whole test: the calls ending in In take names relative to
    // this handle, while those given path(name) look the path up afresh.
    Opened opened = disk_.openDirectory(hostPathOf(root_));
    ASSERT_FALSE(opened.error) << hostMessage(opened.error);
    dir_ = opened.file;
  }

  // The directory is closed first, since a handle still open can keep Windows from removing it.
  void TearDown() override {
    disk_.close(dir_);
    // Read-only files would stop the removal.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(root_);
  }

  // A new file in the directory with the bytes, closed again.
  void make(const std::string& name, const std::string& bytes) {
    // The true asks for a new file, so making the same name twice fails with "exists". An ASSERT
    // here leaves only this helper: the test that called it runs on, marked as failed.
    Opened opened = disk_.openIn(dir_, name, WriteOpening{WriteOpening::Way::writeOnly, true, 0666});
    ASSERT_FALSE(opened.error) << name << ": " << hostMessage(opened.error);
    ASSERT_FALSE(disk_.write(opened.file, bytes.data(), bytes.size()));
    ASSERT_FALSE(disk_.close(opened.file));
  }

  // Opens by the path under root_, not through dir_, so it shows what stands at that path now. One
  // read of at most 64 bytes: longer content would come back cut. A failed opening returns its
  // message in brackets, which then shows up in the failed comparison.
  std::string contentOf(const std::string& name) {
    Opened opened = disk_.openForReading(path(name));
    if (opened.error) return "(" + hostMessage(opened.error) + ")";
    std::string bytes(64, '\0');
    ReadAnswer got = disk_.read(opened.file, bytes.data(), bytes.size());
    disk_.close(opened.file);
    bytes.resize(got.size);
    return bytes;
  }

  HostPath path(const std::string& name) const { return joinedPath(hostPathOf(root_), name); }

  Disk disk_ = hostDisk();
  fs::path root_;
  File dir_;
};

TEST_F(WindowsDisk, TheReadOnlyAttributeIsTheWriteBits) {
  make("A.LST", "old");
  // Opened for writing while the file is still writable; once the attribute is set, such an
  // opening is refused, as the later lines check.
  Opened opened = disk_.openIn(dir_, "A.LST", WriteOpening{WriteOpening::Way::keeping, false, 0666});
  ASSERT_FALSE(opened.error);
  ASSERT_FALSE(disk_.setPermissions(opened.file, 0444));
  // The new bits must show through the open handle at once, and again by the path after closing.
  EXPECT_EQ(disk_.statusOfOpen(opened.file).status.permissions, 0444u);
  disk_.close(opened.file);
  EXPECT_NE(attributesOf(root_ / "A.LST") & FILE_ATTRIBUTE_READONLY, 0u);

  EXPECT_EQ(disk_.status(path("A.LST")).status.permissions, 0444u);
  EXPECT_TRUE(disk_.mayAccess(path("A.LST"), writeAccess).is(HostErrorKind::denied));
  EXPECT_FALSE(disk_.mayAccess(path("A.LST"), readAccess));
  // An opening that empties the file must be refused before it cuts anything, hence the look at
  // the content afterwards.
  HostError refused = disk_.openIn(dir_, "A.LST", WriteOpening{WriteOpening::Way::emptying, false, 0666}).error;
  EXPECT_TRUE(refused.is(HostErrorKind::denied)) << hostMessage(refused);
  EXPECT_EQ(contentOf("A.LST"), "old");

  // Writable again from the write bits; a directory is always 0777.
  opened = disk_.openIn(dir_, "A.LST", WriteOpening{WriteOpening::Way::keeping, false, 0666});
  // Keeping the content does not help: any opening for writing needs the write bits. Nothing was
  // opened, so there is nothing to close.
  EXPECT_TRUE(opened.error);
  Opened reading = disk_.openForReading(path("A.LST"));
  ASSERT_FALSE(reading.error);
  disk_.close(reading.file);
  ::SetFileAttributesW((root_ / "A.LST").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(disk_.mayAccess(path("A.LST"), writeAccess));
  // Windows has one attribute for all three write bits, so the permissions of a file are 0444 with
  // it and 0666 without it.
  EXPECT_EQ(disk_.status(path("A.LST")).status.permissions, 0666u);
  EXPECT_EQ(disk_.status(hostPathOf(root_)).status.permissions, 0777u);
}

TEST_F(WindowsDisk, ARenameReplacesTheFileAndKeepsItsAttributes) {
  make("A.LST", "old");
  make(".A.LST.NEW", "new");
  ::SetFileAttributesW((root_ / "A.LST").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  // The new file was made with neither attribute, so if both are found on A.LST afterwards they
  // were carried over from the file it replaced.
  HostError renamed = disk_.renameIn(dir_, ".A.LST.NEW", "A.LST");
  ASSERT_FALSE(renamed) << hostMessage(renamed);
  EXPECT_EQ(contentOf("A.LST"), "new");
  EXPECT_TRUE(disk_.status(path(".A.LST.NEW")).error.is(HostErrorKind::missing));
  DWORD kept = attributesOf(root_ / "A.LST");
  EXPECT_NE(kept & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_NE(kept & FILE_ATTRIBUTE_READONLY, 0u);
}

// A door program of the board may be reading the list as it is replaced.
TEST_F(WindowsDisk, ARenameReplacesAFileThatAReaderHolds) {
  if (underWine()) GTEST_SKIP() << "Wine refuses to replace an open file, shared for deleting or not";
  make("A.LST", "old");
  make(".A.LST.NEW", "new");
  Opened reader = disk_.openForReading(path("A.LST"));
  ASSERT_FALSE(reader.error);
  HostError renamed = disk_.renameIn(dir_, ".A.LST.NEW", "A.LST");
  // Closed before the assertions: a failed ASSERT returns at once and would leave the file open
  // when TearDown removes the directory.
  disk_.close(reader.file);
  ASSERT_FALSE(renamed) << hostMessage(renamed);
  EXPECT_EQ(contentOf("A.LST"), "new");
}

// POSIX removes a name whatever the file's bits; so does the disk.
TEST_F(WindowsDisk, AReadOnlyFileIsRemoved) {
  make("_1.2", "stale");
  ::SetFileAttributesW((root_ / "_1.2").c_str(), FILE_ATTRIBUTE_READONLY);
  // A plain Windows deletion is denied for a read-only file, so the disk has to get past the
  // attribute itself.
  HostError removed = disk_.removeIn(dir_, "_1.2");
  EXPECT_FALSE(removed) << hostMessage(removed);
  EXPECT_FALSE(fs::exists(root_ / "_1.2"));
}

TEST_F(WindowsDisk, AFailedRenameLeavesTheReadOnlyFileAsItWas) {
  make("A.LST", "old");
  ::SetFileAttributesW((root_ / "A.LST").c_str(), FILE_ATTRIBUTE_READONLY);
  DWORD before = attributesOf(root_ / "A.LST");
  // The source does not exist, so the rename fails after the target may already have been made
  // writable for it; the attributes must then be as before.
  EXPECT_TRUE(disk_.renameIn(dir_, "GONE.NEW", "A.LST").is(HostErrorKind::missing));
  EXPECT_EQ(attributesOf(root_ / "A.LST"), before);
  // Without this the equality above would also hold for a file that never was read-only, and prove
  // nothing.
  EXPECT_NE(before & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(contentOf("A.LST"), "old");
}

// The directory moved aside after it was opened and another made in its
// place, as the board's user might: the open directory is the one meant.
TEST_F(WindowsDisk, ARenameLandsInTheDirectoryOpenedNotTheOneNowAtItsPath) {
  if (underWine()) GTEST_SKIP() << "Wine names the handle of a moved directory by the path it was opened by";
  ASSERT_TRUE(fs::create_directory(root_ / "LISTS"));
  Opened lists = disk_.openDirectory(path("LISTS"));
  ASSERT_FALSE(lists.error);
  // Made through the handle while the directory still has its first name; the file then moves
  // along with it to MOVED.
  Opened made = disk_.openIn(lists.file, ".A.LST.NEW", WriteOpening{WriteOpening::Way::writeOnly, true, 0666});
  ASSERT_FALSE(made.error);
  ASSERT_FALSE(disk_.write(made.file, "new", 3));
  disk_.close(made.file);
  if (!::MoveFileExW((root_ / "LISTS").c_str(), (root_ / "MOVED").c_str(), 0)) {
    disk_.close(lists.file);
    GTEST_SKIP() << "this host moves no directory that a program holds open (error " << ::GetLastError() << ")";
  }
  // A second directory now stands at the old path with an A.LST of its own. A disk that turned the
  // handle back into the remembered path would replace this file, or miss the source.
  ASSERT_TRUE(fs::create_directory(root_ / "LISTS"));
  std::ofstream(root_ / "LISTS" / "A.LST", std::ios::binary) << "not this one";
  HostError renamed = disk_.renameIn(lists.file, ".A.LST.NEW", "A.LST");
  // Nor may a write reach the new directory by the old one's name.
  Opened written = disk_.openIn(lists.file, "B.LST", WriteOpening{WriteOpening::Way::writeOnly, true, 0666});
  // An opening that wrongly succeeded is still closed, so that the test fails on its expectation
  // and not on the cleaning up.
  if (!written.error) disk_.close(written.file);
  disk_.close(lists.file);
  EXPECT_FALSE(renamed) << hostMessage(renamed);
  EXPECT_EQ(contentOf("MOVED\\A.LST"), "new");
  EXPECT_EQ(contentOf("LISTS\\A.LST"), "not this one");
  // The rename follows the handle to MOVED, but creating a file through the moved directory is
  // expected to be refused outright, with nothing left in the new LISTS.
  EXPECT_TRUE(written.error);
  EXPECT_FALSE(fs::exists(root_ / "LISTS" / "B.LST"));
}

TEST_F(WindowsDisk, ASecondNameIsRefusedWhereANameIsTaken) {
  make("A.LST", "a");
  make("B.LST", "b");
  EXPECT_TRUE(disk_.linkIn(dir_, "A.LST", "B.LST").is(HostErrorKind::exists));
  ASSERT_FALSE(disk_.linkIn(dir_, "A.LST", "C.LST"));
  EXPECT_EQ(contentOf("C.LST"), "a");
  StatusAnswer first = disk_.status(path("A.LST"));
  StatusAnswer second = disk_.status(path("C.LST"));
  // A.LST and C.LST are two names of one file, so the count is 2; B.LST stays apart. The device is
  // compared too, because a file number identifies a file only within its volume.
  EXPECT_EQ(first.status.links, 2u);
  EXPECT_EQ(first.status.inode, second.status.inode);
  EXPECT_EQ(first.status.device, second.status.device);
}

// The answers that the program words itself must be Windows' answers of
// the same kind.
TEST_F(WindowsDisk, WindowsAnswersAreThePosixKinds) {
  make("A.LST", "a");
  ASSERT_TRUE(fs::create_directory(root_ / "SUB"));
  struct Case {
    const char* what;
    HostError error;
    HostErrorKind kind;
    const char* message;
  };
  const WriteOpening fresh{WriteOpening::Way::writeOnly, true, 0666};
  const WriteOpening existing{WriteOpening::Way::keeping, false, 0666};
  // The calls run in the order listed while the array is filled, before the first comparison. They
  // share A.LST and SUB, so a case must fail without changing either. The last name has 256
  // characters, one more than a Windows file name may have.
  const Case cases[] = {
      {"missing file", disk_.openForReading(path("NONE.TXT")).error, HostErrorKind::missing,
       "No such file or directory"},
      {"missing directory", disk_.openForReading(path("NONE\\A.TXT")).error, HostErrorKind::missing,
       "No such file or directory"},
      {"created twice", disk_.openIn(dir_, "A.LST", fresh).error, HostErrorKind::exists, "File exists"},
      {"directory written", disk_.openIn(dir_, "SUB", existing).error, HostErrorKind::isDirectory, "Is a directory"},
      {"file as directory", disk_.openDirectory(path("A.LST")).error, HostErrorKind::notDirectory,
       "Not a directory"},
      {"directory removed", disk_.removeIn(dir_, "SUB"), HostErrorKind::isDirectory, "Is a directory"},
      {"file as a folder", disk_.status(path("A.LST\\X")).error, HostErrorKind::notDirectory, "Not a directory"},
      {"file listed", disk_.listDirectory(path("A.LST"), [](const ListedEntry&) {}), HostErrorKind::notDirectory,
       "Not a directory"},
      {"missing listed", disk_.listDirectory(path("NONE"), [](const ListedEntry&) {}), HostErrorKind::missing,
       "No such file or directory"},
      {"name too long", disk_.status(path(std::string(256, 'x'))).error, HostErrorKind::nameTooLong,
       "File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Kind and wording are checked separately: callers branch on the kind, and the message must
    // read as on POSIX, not as Windows words it.
    EXPECT_EQ(c.error.kind, c.kind) << hostMessage(c.error);
    EXPECT_EQ(hostMessage(c.error), c.message);
  }
  // The program's own wording for a kind differs from the host's message for it.
  EXPECT_EQ(reasonFor(hostAnswerOf(HostErrorKind::missing)), "no such file");
}

TEST_F(WindowsDisk, ADirectoryOpensForReadingButReadsAsOne) {
  ASSERT_TRUE(fs::create_directory(root_ / "SUB"));
  Opened opened = disk_.openForReading(path("SUB"));
  ASSERT_FALSE(opened.error) << hostMessage(opened.error);
  EXPECT_EQ(disk_.statusOfOpen(opened.file).status.type, EntryType::directory);
  char byte;
  // As on POSIX, the opening succeeds and only the reading is refused.
  EXPECT_TRUE(disk_.read(opened.file, &byte, 1).error.is(HostErrorKind::isDirectory));
  disk_.close(opened.file);
}

TEST_F(WindowsDisk, ReadingAtAnOffsetAndCuttingLeaveThePosition) {
  make("A.TXT", "0123456789");
  Opened opened = disk_.openIn(dir_, "A.TXT", WriteOpening{WriteOpening::Way::keeping, false, 0666});
  ASSERT_FALSE(opened.error);
  // The position is 2 from here on. Bytes 6 to 8 give "678", offset 20 lies past the end and gives
  // nothing, and the cut to 8 leaves "01234567". The next plain read must still start at 2 and
  // give "234"; had readAt moved the position to 9, it would find nothing.
  ASSERT_FALSE(disk_.seek(opened.file, 2));
  char bytes[4] = {};
  ReadAnswer at = disk_.readAt(opened.file, 6, bytes, 3);
  EXPECT_EQ(std::string(bytes, at.size), "678");
  EXPECT_EQ(disk_.readAt(opened.file, 20, bytes, 3).size, 0u);
  ASSERT_FALSE(disk_.truncate(opened.file, 8));
  ReadAnswer next = disk_.read(opened.file, bytes, 3);
  EXPECT_EQ(std::string(bytes, next.size), "234");
  EXPECT_EQ(disk_.statusOfOpen(opened.file).status.size, 8);
  disk_.close(opened.file);
}

// A UTF-16 name comes to the board as UTF-8 bytes and back.
TEST_F(WindowsDisk, NamesAreUtf8OfTheirUtf16) {
  const std::string name = "\xC3\x84rger \xE2\x82\xAC.txt";  // "Ärger €.txt"
  make(name, "x");
  // Looks for the name in UTF-16 by way of the standard library: bytes taken for a code page would
  // have made a differently named file, even if the disk could find it again itself.
  EXPECT_TRUE(fs::exists(root_ / fs::path(L"\u00C4rger \u20AC.txt")));
  std::vector<std::string> listed;
  ASSERT_FALSE(disk_.listDirectory(hostPathOf(root_), [&](const ListedEntry& entry) {
    listed.emplace_back(entry.name);
    EXPECT_EQ(entry.type, EntryType::regular);
  }));
  // The comparison with a single name also shows that the listing leaves out "." and "..".
  EXPECT_EQ(listed, std::vector<std::string>{name});
  EXPECT_EQ(contentOf(name), "x");
}

TEST_F(WindowsDisk, FileTimesAreSecondsSince1970) {
  make("A.TXT", "x");
  HANDLE handle = ::CreateFileW((root_ / "A.TXT").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                                nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // 2000-01-02 03:04:05.5 UTC in 100-nanosecond steps since 1601.
  ULARGE_INTEGER ticks;
  // The first number is the seconds from 1601 to 1970 in these steps, the second the seconds since
  // 1970. The last 5000000 steps are half a second, which must come back as 500000000 nanoseconds.
  ticks.QuadPart = 116444736000000000ull + (946782245ull * 10000000ull) + 5000000ull;
  FILETIME time{ticks.LowPart, ticks.HighPart};
  // The null pointers leave the times of creation and last access alone.
  ASSERT_TRUE(::SetFileTime(handle, nullptr, nullptr, &time));
  ::CloseHandle(handle);
  FileStatus status = disk_.status(path("A.TXT")).status;
  EXPECT_EQ(status.modifiedSeconds, 946782245);
  EXPECT_EQ(status.modifiedNanoseconds, 500000000);
}

// The board walk resolves Windows links; where this Windows (or Wine)
// makes none, there is nothing to resolve.
TEST_F(WindowsDisk, ALinkIsResolvedAndNeverOpenedThrough) {
  ASSERT_TRUE(fs::create_directory(root_ / "REAL"));
  // Wine answers that it made the link, and makes none.
  ::CreateSymbolicLinkW((root_ / "LINK").c_str(), (root_ / "REAL").c_str(),
                        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // The link is looked for on the disk, because the call's own answer cannot be relied on here.
  if (attributesOf(root_ / "LINK") == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "this host makes no symbolic links (Wine's CreateSymbolicLinkW makes nothing)";
  }
  std::optional<HostPath> real = disk_.canonicalPath(path("REAL"));
  ASSERT_TRUE(real);
  EXPECT_EQ(disk_.canonicalPath(path("LINK")), real);
  EXPECT_EQ(disk_.canonicalPath(path("LINK\\..\\LINK")), real);
  // linkStatus describes the link itself, status what it leads to.
  EXPECT_EQ(disk_.linkStatus(path("LINK")).status.type, EntryType::link);
  EXPECT_EQ(disk_.status(path("LINK")).status.type, EntryType::directory);
  std::optional<std::string> text = disk_.linkText(dir_, "LINK");
  ASSERT_TRUE(text);
  // The link's text may be spelled differently from the path it was made with, so both are
  // normalized before comparing.
  EXPECT_EQ(normalPath(*text), normalPath(path("REAL")));
  // Reaching a directory by name refuses a link even when it leads to a directory, with the kind
  // POSIX gives for a link that may not be followed.
  EXPECT_TRUE(disk_.reachDirectoryIn(dir_, "LINK").error.is(HostErrorKind::tooManyLinks));
  HostError through = disk_.openIn(dir_, "LINK", WriteOpening{WriteOpening::Way::keeping, false, 0666}).error;
  EXPECT_TRUE(through) << "opened for writing through a link";
}

// Files are numbered for the whole process; the gathering opens and closes
// them on several threads at once.
TEST_F(WindowsDisk, FileNumbersStayApartAcrossThreads) {
  make("A.TXT", "a");
  make("B.TXT", "b");
  std::vector<std::thread> threads;
  // One counter for each thread: separate elements need no lock, and they are read only after the
  // joins.
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      Disk disk = hostDisk();
      const std::string name = t % 2 == 0 ? "A.TXT" : "B.TXT";
      for (int i = 0; i < 200; ++i) {
        Opened opened = disk.openForReading(path(name));
        char byte = 0;
        // Each file holds its own letter in lower case, 'A' + 32 = 'a'. A number handed to two
        // threads at once would show as the other file's letter or a failed read.
        if (opened.error || disk.read(opened.file, &byte, 1).size != 1 || byte != name[0] + ('a' - 'A')) ++wrong[t];
        disk.close(opened.file);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

// The parent and the last name are cut from the path as written; only the normal form resolves
// "..", slashes and the drive's case.
struct PathCase {
  const char* path;
  const char* parent;
  const char* last;
  const char* normal;  // of the path when absolute
};

// A separator at the end leaves an empty last name: "c:/bbs/x/../FILES/" has the parent
// "c:/bbs/x/../FILES", while its normal form drops "x/.." and gives "C:\\bbs\\FILES". A root is
// its own parent, so a walk upwards must stop when the parent no longer changes.
TEST(WindowsHostPath, DrivesAndSharesAreRoots) {
  const PathCase cases[] = {
      {"C:\\bbs\\FILES", "C:\\bbs", "FILES", "C:\\bbs\\FILES"},
      {"C:\\bbs", "C:\\", "bbs", "C:\\bbs"},
      {"C:\\", "C:\\", "", "C:\\"},
      {"c:/bbs/x/../FILES/", "c:/bbs/x/../FILES", "", "C:\\bbs\\FILES"},
      {"\\\\server\\share\\bbs", "\\\\server\\share\\", "bbs", "\\\\server\\share\\bbs"},
      {"\\\\server\\share", "\\\\server\\share", "", "\\\\server\\share\\"},
      {"//server/share/a/..", "//server/share/a", "..", "\\\\server\\share\\"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(isAbsolutePath(c.path));
    EXPECT_EQ(parentPath(c.path), c.parent);
    EXPECT_EQ(lastName(c.path), c.last);
    EXPECT_EQ(normalPath(c.path), c.normal);
    EXPECT_TRUE(isNormalPath(normalPath(c.path)));
  }
  EXPECT_FALSE(isNormalPath("C:/bbs"));
  EXPECT_FALSE(isNormalPath("c:\\bbs"));
  // A path with a leading backslash but no drive depends on the current drive, so it is not
  // absolute.
  EXPECT_FALSE(isAbsolutePath("\\bbs"));
  EXPECT_FALSE(isAbsolutePath("bbs\\FILES"));
}

TEST(WindowsHostPath, JoinsOnTheDirectorysDrive) {
  EXPECT_EQ(joinedPath("C:\\bbs", "FILES"), "C:\\bbs\\FILES");
  EXPECT_EQ(joinedPath("C:\\bbs\\", "FILES"), "C:\\bbs\\FILES");
  // A directory that already ends in a separator of either kind gets no second one, and the
  // joining leaves the slash as it is.
  EXPECT_EQ(joinedPath("C:\\bbs/", "FILES"), "C:\\bbs/FILES");
  // A name with a drive replaces the directory altogether; one that only starts with a backslash
  // keeps the directory's drive or share and drops the rest.
  EXPECT_EQ(joinedPath("C:\\bbs", "D:\\x"), "D:\\x");
  EXPECT_EQ(joinedPath("C:\\bbs", "\\x\\y"), "C:\\x\\y");
  EXPECT_EQ(joinedPath("\\\\s\\sh\\bbs", "\\x"), "\\\\s\\sh\\x");
  EXPECT_TRUE(liesWithin("C:\\bbs\\FILES", "C:\\bbs"));
  EXPECT_TRUE(liesWithin("C:\\bbs", "C:\\"));
  // A shared beginning is not enough: the match must end at a separator.
  EXPECT_FALSE(liesWithin("C:\\bbsx", "C:\\bbs"));
  // Depths are compared as differences from the root, so a drive and a share each count two steps
  // here.
  EXPECT_EQ(depthOf("C:\\bbs\\FILES") - depthOf("C:\\"), 2u);
  EXPECT_EQ(depthOf("\\\\s\\sh\\bbs\\FILES") - depthOf("\\\\s\\sh\\"), 2u);
  EXPECT_EQ(pathBelow("C:\\bbs\\FILES\\X", "C:\\bbs"), "FILES\\X");
  std::optional<PathSplit> split = splitNormalPath("C:\\A.LST");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->directory, "C:\\");
  EXPECT_EQ(split->name, "A.LST");
  // A root has no last name, so there is nothing to split off.
  EXPECT_FALSE(splitNormalPath("C:\\"));
}

}  // namespace
}  // namespace ordeline

#endif  // _WIN32
