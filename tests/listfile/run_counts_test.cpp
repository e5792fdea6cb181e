// What the run counts for the console's last line: every list section it
// opens, the entries of the lists it rewrites, and the lists it leaves as
// they were because of a problem.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "listfile/list_maintainer.h"
#include "support/host_files.h"
#include "support/list_fixtures.h"

namespace ordeline {
namespace {

using namespace testing;

TEST(RunCounts, ListsEntriesAndListsNotMaintainedAreCountedForTheWholeRun) {
  Board board;
  // Maintained: a file gone (deleted with /D), one back, one unlisted (added).
  board.file("ONE/A.ZIP", "a");
  board.file("ONE/BACK.ZIP", "b");
  board.file("ONE/NEW.ZIP", "n");
  board.file("ONE.LST", fileLines({entry("A.ZIP", "1", "05-31-94", "a"), entry("GONE.ZIP", "1", "05-31-94", "gone"),
                                   offlineEntry("BACK.ZIP", "05-31-94", "back")}));
  // Maintained, its directory out: its entries are marked, none deleted.
  board.file("TWO.LST", fileLines({entry("X.ZIP", "1", "05-31-94", "x"), offlineEntry("Y.ZIP", "05-31-94", "y")}));
  // Left as they were: what they would have done is not counted.
  board.file("LOCKED.LST", fileLines({entry("GONE.ZIP", "1", "05-31-94", "gone")}));
  testing::makeReadOnly(board.path("LOCKED.LST"));
  std::vector<std::string> many;
  for (const char* name : {"B.ZIP", "C.ZIP", "D.ZIP", "E.ZIP"}) many.push_back(entry(name, "1", "05-31-94", "gone"));
  board.file("MANY.LST", fileLines(many));

  std::ostringstream errors;
  DosPaths paths({}, testing::hostPathOf(board.dir.path()));
  Clock clock = fixedClock(board.setup.now);
  Console console;
  RunOutcome outcome;
  outcome.errors = &errors;
  StatusReport report = makeStatusReport(paths, "");
  beginRun(report, clock(), "FORUMS.DAT");
  NewFilesList newFiles = makeNewFilesList(paths, "", clock, CountrySettings{});
  std::unique_ptr<DirectoryGathering> gathering;
  std::vector<std::string> diffs;
  AreaSettings settings;
  settings.entryLimit = 4;
  settings.deleteMissing = true;
  settings.addFromDirectory = true;
  settings.quiet = true;
  AreaContext context{settings, paths, clock, console, report, outcome, newFiles, gathering, diffs};
  const FileArea areas[] = {{"ONE.LST", "ONE\\", "One", true},      {"TWO.LST", "TWO\\", "Two", true},
                            {"LOCKED.LST", "ONE\\", "Locked", true}, {"MANY.LST", "ONE\\", "Many", true},
                            {"NOWHERE\\NONE.LST", "ONE\\", "None", true}};
  for (const FileArea& area : areas) maintainList(context, area);
  closeNewFiles(context.newFiles);

  EXPECT_EQ(outcome.lists, 5);
  EXPECT_EQ(outcome.deleted, 1);
  EXPECT_EQ(outcome.restored, 1);
  EXPECT_EQ(outcome.added, 1);
  EXPECT_EQ(outcome.marked, 1);  // Y.ZIP was marked already
  EXPECT_EQ(outcome.notMaintained, 3);
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(errors.str(),
            "ordeline: TWO\\: not there: 2 entries marked, nothing deleted\n"
            "ordeline: LOCKED.LST: read-only: left as it is\n"
            "ordeline: MANY.LST: 4 entries, EntryLimit is 4: left as it is\n"
            "ordeline: NOWHERE\\NONE.LST: not found: left as it is\n");
}

}  // namespace
}  // namespace ordeline
