// The entry check's question, "would this file open?", answered without
// opening it: it must give what opening gives.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "dos/dos_path.h"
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

#ifndef _WIN32
// The reference answer, got by really opening the file. Only a Failure counts as "does not open";
// another exception would escape and fail the test.
bool opens(DosPaths& paths, const std::string& dosPath) {
  try {
    TextFile file = openForReading(paths, dosPath);
    closeFile(file);
    return true;
  } catch (const Failure&) {
    return false;
  }
}
#endif

TEST(OpensForReading, AgreesWithOpeningTheFile) {
#ifdef _WIN32
  GTEST_SKIP() << "its table needs symbolic links, a named pipe and a file its owner may not read (mode 0): none of them exist on Windows";
#else
  TempDir temp;
  fs::create_directories(temp / "c/AREA/SUB");
  for (const char* file : {"c/AREA/FILE.ZIP", "c/AREA/lower.zip", "c/AREA/LOCKED.ZIP", "c/AREA/READONLY.ZIP"}) {
    writeBytes(temp / file, "x");
  }
  ::chmod((temp / "c/AREA/LOCKED.ZIP").c_str(), 0);
  testing::makeReadOnly(temp / "c/AREA/READONLY.ZIP");
  fs::create_symlink(temp / "c/AREA/FILE.ZIP", temp / "c/AREA/LINK.ZIP");
  fs::create_symlink(temp / "c/AREA/SUB", temp / "c/AREA/LINKDIR");
  fs::create_symlink(temp / "c/AREA/GONE.ZIP", temp / "c/AREA/DANGLING.ZIP");
  // Opening a pipe for reading normally waits for a writer, and none comes here, so a plain open
  // would hang the test.
  ASSERT_EQ(::mkfifo((temp / "c/AREA/PIPE").c_str(), 0666), 0);

  struct Case {
    const char* dosPath;
    bool opens;
  };
  // Root reads a file whatever its permission bits; anyone else does not.
  const bool root = ::geteuid() == 0;
  // The value is what both ways must give. FILE.ZIP is found as file.zip too, LINK.ZIP opens
  // because its target is a regular file, and DANGLING.ZIP does not because GONE.ZIP was never
  // made. Q: fails since only C: is mapped.
  const Case cases[] = {
      {"C:\\AREA\\FILE.ZIP", true},
      {"C:\\AREA\\file.zip", true},
      {"C:\\AREA\\LOWER.ZIP", true},
      {"C:\\AREA\\READONLY.ZIP", true},
      {"C:\\AREA\\LOCKED.ZIP", root},
      {"C:\\AREA\\LINK.ZIP", true},
      {"C:\\AREA\\MISSING.ZIP", false},
      {"C:\\AREA\\SUB", false},
      {"C:\\AREA\\LINKDIR", false},
      {"C:\\AREA\\DANGLING.ZIP", false},
      {"C:\\AREA\\PIPE", false},
      {"C:\\AREA\\BAD+NAME", false},
      {"C:\\AREA\\FILE.ZIP\\X", false},
      {"C:\\NOWHERE\\FILE.ZIP", false},
      {"Q:\\AREA\\FILE.ZIP", false},
  };
  DosPaths paths({{'C', testing::hostPathOf(temp / "c")}}, testing::hostPathOf(temp.path()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosPath);
    EXPECT_EQ(opensForReading(paths, c.dosPath), c.opens);
    // Both answers are held against the table and not just against each other, so a row where both
    // go wrong together still fails.
    EXPECT_EQ(opens(paths, c.dosPath), c.opens);
  }
#endif
}

}  // namespace
}  // namespace ordeline
