// The console during and after a run: rows flushed as each area is reached,
// the report files by DOS and host path, and the counts line.

#include "run/closing_lines.h"

#include <gtest/gtest.h>

#include <sstream>

#include "run/run.h"
#include "support/failing_disk.h"
#include "support/host_files.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

TEST(CountsLine, CountsWithTheNotMaintainedPartOnlyWhenThereIsOne) {
  struct Case {
    int lists, notMaintained;
    std::int64_t marked, restored, deleted, added;
    const char* line;
  } cases[] = {
      {12, 1, 3, 1, 0, 7, "12 lists: 3 marked, 1 restored, 0 deleted, 7 added; 1 not maintained (see above)"},
      {1, 0, 0, 0, 2, 0, "1 list: 0 marked, 0 restored, 2 deleted, 0 added"},
      {0, 0, 0, 0, 0, 0, "0 lists: 0 marked, 0 restored, 0 deleted, 0 added"},
      {3, 3, 5000000000, 1, 1, 1, "3 lists: 5000000000 marked, 1 restored, 1 deleted, 1 added; 3 not maintained (see above)"},
  };
  for (const Case& c : cases) {
    RunOutcome outcome;
    outcome.lists = c.lists;
    outcome.notMaintained = c.notMaintained;
    outcome.marked = c.marked;
    outcome.restored = c.restored;
    outcome.deleted = c.deleted;
    outcome.added = c.added;
    EXPECT_EQ(countsLine(outcome), c.line);
  }
}

// The host path is the host's bytes, not code page 437: a UTF-8 console
// converts the DOS path only. Here the drive's folder has a UTF-8 name and
// the report folder a code page 437 one.
TEST(ClosingLines, ReportFilesByDosPathAndHostPath) {
  // The folder the board calls R\x82PORTS: that byte on POSIX, its
  // character on Windows.
#ifdef _WIN32
  const std::string reports = "R\xC3\xA9PORTS";
#else
  const std::string reports = "R\x82PORTS";
#endif
  TempDir dir;
  const HostPath drive = testing::hostPathOf(dir.path()) + hostSeparator + "d\xC3\xA9p\xC3\xB4t";
  const HostPath host = drive + hostSeparator + reports + hostSeparator;
  std::filesystem::create_directories(testing::pathOfHost(host));
  writeBytes(testing::pathOfHost(host + "ORDELINE.TXT"), "");
  DosPaths paths({{'C', drive}}, testing::hostPathOf(dir.path()));
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8);
    std::ostringstream out;
    Console console{&out, utf8};
    RunOutcome outcome;
    outcome.lists = 1;
    showClosingLines(console, paths, "C:\\R\x82PORTS\\", outcome);
    std::string shownDir = utf8 ? "C:\\R\xC3\xA9PORTS\\" : "C:\\R\x82PORTS\\";
    EXPECT_EQ(out.str(), "\nStatus report was written to " + shownDir + "ORDELINE.TXT (" + host + "ORDELINE.TXT)\n" +
                             "New files list was written to " + shownDir + "NEWFILES.DAT (" + host + "NEWFILES.DAT)\n" +
                             "1 list: 0 marked, 0 restored, 0 deleted, 0 added\n");
  }
}

// What reached the console stream's destination, as a file or a pipe
// would have it: only what was flushed.
struct FlushedText : std::stringbuf {
  std::string flushed;
  int sync() override {
    flushed = str();
    return 0;
  }
};

TEST(ConsoleRows, EachRowIsOutBeforeItsListIsRewritten) {
  Board board;
  board.forums({forumRecord("One", "", "UP1", "ONE.LST"), forumRecord("Two", "", "UP2", "TWO.LST")});
  board.file("UP1/A.ZIP", "a");
  board.file("UP2/B.ZIP", "b");
  board.file("ONE.LST", fileLines({entry("A.ZIP", "1", "01-02-95", "a")}));
  board.file("TWO.LST", fileLines({entry("B.ZIP", "1", "01-02-95", "b")}));

  FlushedText text;
  std::ostream out(&text);
  std::ostringstream errors;
  std::vector<std::string> atRewrite;
  Host host;
  host.currentDir = testing::hostPathOf(board.dir.path());
  host.clock = fixedClock(board.setup.now);
  host.console = Console{&out, false};
  host.errors = &errors;
  // Each list is made to last after its flush, before its rename; a third
  // would be one too many.
  host.disk = hostDisk();
  for (int nth = 1; nth <= 3; ++nth) {
    host.disk =
        testing::actingDisk(host.disk, testing::DiskCall::sync, nth, [&] { atRewrite.push_back(text.flushed); });
  }
  ASSERT_EQ(run({"FORUMS.DAT"}, host), 0) << errors.str();

  ASSERT_EQ(atRewrite.size(), 2u);
  std::string one = areaRow("ONE.LST", "UP1\\") + "\n";
  std::string two = areaRow("TWO.LST", "UP2\\") + "\n";
  EXPECT_TRUE(atRewrite[0].ends_with(one)) << atRewrite[0];
  EXPECT_EQ(atRewrite[1], atRewrite[0] + two);
  EXPECT_TRUE(text.flushed.starts_with(atRewrite[1]));
  EXPECT_TRUE(text.flushed.ends_with("0 deleted, 0 added\n")) << text.flushed;
}

}  // namespace
}  // namespace ordeline
