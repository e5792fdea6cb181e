// The file layer under faults staged at one call of the disk: whatever
// call of a replacement fails, the old file stays whole, no temporary file
// is left, and the failure names the file and the trouble.

#include <gtest/gtest.h>

#include <string>

#include "dos/dos_path.h"
#include "text/failure.h"
#include "dos/replacement.h"
#include "dos/text_file.h"
#include "support/failing_disk.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::DiskCall;
using testing::failingDisk;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

TEST(DiskFault, AFailedReplacementLeavesTheOldFileWhole) {
  struct Case {
    const char* what;
    DiskCall call;
    int nth;
    HostErrorKind error;
    const char* message;
  };
  const Case cases[] = {
      {"the first write", DiskCall::write, 1, HostErrorKind::noSpace, "cannot write C:\\LIST.LST: disk full"},
      {"the second write", DiskCall::write, 2, HostErrorKind::quotaExceeded,
       "cannot write C:\\LIST.LST: disk quota exceeded"},
      {"the sync", DiskCall::sync, 1, HostErrorKind::inputOutput, "cannot write C:\\LIST.LST: input/output error"},
      {"the rename", DiskCall::renameIn, 1, HostErrorKind::denied, "cannot write C:\\LIST.LST: access denied"},
      {"the permissions", DiskCall::setPermissions, 1, HostErrorKind::readOnlyVolume,
       "cannot write C:\\LIST.LST: read-only file system"},
  };
  // Past the buffer of one write: a second write is needed for the rest.
  const std::string longLine(70 * 1024, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    writeBytes(temp / "LIST.LST", "old\r\n");
    DosPaths paths{{{'C', testing::hostPathOf(temp.path())}}, testing::hostPathOf(temp.path())};
    paths.setDisk(failingDisk(paths.disk(), c.call, c.nth, HostError{c.error}));
    try {
      // A write that fails leaves the file to its destructor, which discards it.
      TextFile file = openReplacement(paths, "C:\\LIST.LST");
      writeLine(file, longLine);
      writeLine(file, "new");
      commitReplacement(file);
      ADD_FAILURE() << "the replacement was made";
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), c.message);
    }
    EXPECT_EQ(readBytes(temp / "LIST.LST"), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(temp / ".LIST.LST.ordeline"));
  }
}

TEST(DiskFault, ACreateThatTheDiskRefusesIsReportedAndMakesNothing) {
  TempDir temp;
  DosPaths paths{{{'C', testing::hostPathOf(temp.path())}}, testing::hostPathOf(temp.path())};
  paths.setDisk(failingDisk(paths.disk(), DiskCall::openIn, 1, HostError{HostErrorKind::noSpace}));
  try {
    openForWriting(paths, "C:\\NEW.TXT");
    ADD_FAILURE() << "the file was opened";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "cannot open C:\\NEW.TXT: disk full");
  }
  EXPECT_FALSE(std::filesystem::exists(temp / "NEW.TXT"));
}

// The full disk of the hosts that limit no file's size: each file's writes
// stop at the limit, what fits written, wherever the writes start; the
// text layer then fails as on a host that limits it.
TEST(DiskFault, ALimitedDiskWritesWhatFitsAndRefusesTheRest) {
  TempDir temp;
  Disk disk = testing::limitedDisk(hostDisk(), 10, HostError{HostErrorKind::tooLarge});
  Opened folder = disk.openDirectory(testing::hostPathOf(temp.path()));
  ASSERT_FALSE(folder.error);
  Opened file = disk.openIn(folder.file, "F.TXT", WriteOpening{WriteOpening::Way::emptying, true});
  ASSERT_FALSE(file.error);
  EXPECT_FALSE(disk.write(file.file, "123456", 6));
  EXPECT_TRUE(disk.write(file.file, "abcdef", 6).is(HostErrorKind::tooLarge));
  EXPECT_TRUE(disk.write(file.file, "x", 1).is(HostErrorKind::tooLarge));
  EXPECT_FALSE(disk.seek(file.file, 2));
  EXPECT_FALSE(disk.write(file.file, "ABCDEFGH", 8));
  EXPECT_TRUE(disk.write(file.file, "!", 1).is(HostErrorKind::tooLarge));
  EXPECT_FALSE(disk.close(file.file));
  disk.close(folder.file);
  EXPECT_EQ(readBytes(temp / "F.TXT"), "12ABCDEFGH");

  DosPaths paths{{{'C', testing::hostPathOf(temp.path())}}, testing::hostPathOf(temp.path())};
  paths.setDisk(testing::limitedDisk(paths.disk(), 100, HostError{HostErrorKind::tooLarge}));
  TextFile small = openForWriting(paths, "C:\\SMALL.TXT");
  writeLine(small, std::string(50, 's'));
  closeFile(small);
  TextFile big = openForWriting(paths, "C:\\BIG.TXT");
  for (int i = 0; i < 10; ++i) writeLine(big, std::string(50, 'b'));
  EXPECT_THROW(closeFile(big), Failure);
  EXPECT_EQ(readBytes(temp / "SMALL.TXT"), std::string(50, 's') + "\r\n");
  EXPECT_EQ(readBytes(temp / "BIG.TXT").size(), 100u);
}

}  // namespace
}  // namespace ordeline
