/*
 * Tests the forums command by its exit status, its two output streams and the files it leaves.
 * Most tests call it in process through runIn on a fresh temporary directory; one gives it a disk
 * in memory whose calls can be made to fail, and the last one runs the built program. Status 0
 * means done, 1 that the work failed, and 2 that the command line was wrong. Expected forum files
 * are computed with forumFileFromText from the same text, so no binary sample has to be kept in
 * step.
 */
#include "forums_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "forum/forum_text_reader.h"
#include "host/posix_error.h"
#include "support/failing_disk.h"
#include "support/host_files.h"
#include "support/memory_disk.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Built from the source directory macro, so the sample does not depend on the directory the tests
// are started in.
const std::filesystem::path sampleText =
    std::filesystem::path(ORDELINE_SOURCE_DIR) / "examples" / "board" / "forums.txt";

// The status starts at -1, which no test here expects, so an outcome that was never filled in
// cannot pass for a success.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Relative names in the arguments are taken from dir, not from the working directory of the test
// process. The settings variable stands for one the user has set to a settings file; nullopt means
// it is not set. The host only holds pointers to the two streams, so they have to outlive the
// call.
Outcome runIn(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
              std::optional<std::string> settingsVariable = std::nullopt) {
  std::ostringstream out;
  std::ostringstream err;
  ForumsHost host{testing::hostPathOf(dir), std::move(settingsVariable), &out, &err};
  Outcome outcome;
  outcome.status = runForumsCommand(arguments, host);
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  // A directory iterator promises no order, hence the sort below. Every entry is listed, dot names
  // too, so a forgotten temporary file shows up in a comparison.
  for (const auto& item : std::filesystem::directory_iterator(dir)) names.push_back(testing::hostPathOf(item.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ForumsCommandTest, MakeReplacesAnExistingFileOnlyWithForce) {
  TempDir dir;
  writeBytes(dir / "forums.txt", readBytes(sampleText));
  writeBytes(dir / "FORUMS.DAT", "old");
  // Bits that differ from the 0644 a new file gets in the test below, so that a replacement which
  // loses the old permissions is noticed.
  std::filesystem::permissions(dir / "FORUMS.DAT", std::filesystem::perms(0640));

  Outcome refused = runIn(dir.path(), {"make", "forums.txt", "FORUMS.DAT"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "ordeline-forums: " + testing::hostPathOf(dir / "FORUMS.DAT") + " exists; give --force to replace it\n");
  // The refusal must come before anything touches the old file.
  EXPECT_EQ(readBytes(dir / "FORUMS.DAT"), "old");

  Outcome forced = runIn(dir.path(), {"make", "--force", "forums.txt", "FORUMS.DAT"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.err, "");
  EXPECT_EQ(readBytes(dir / "FORUMS.DAT"), forumFileFromText(readBytes(sampleText), "forums.txt"));
#ifdef _WIN32
  // Windows keeps the attributes: the file is still not read-only.
  EXPECT_EQ(std::filesystem::status(dir / "FORUMS.DAT").permissions() & std::filesystem::perms::owner_write,
            std::filesystem::perms::owner_write);
#else
  EXPECT_EQ(std::filesystem::status(dir / "FORUMS.DAT").permissions(), std::filesystem::perms(0640));
#endif
  // The temporary file it was written through is gone.
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"FORUMS.DAT", "forums.txt"}));
}

// `make` on a disk in memory: what it leaves and says when the directory,
// the flush, the rename or a rival writer gets in its way.
TEST(ForumsCommandTest, MakeWritesThroughItsDiskAndLeavesNoTemporaryFile) {
#ifdef _WIN32
  GTEST_SKIP() << "the disk in memory holds POSIX paths (/bbs): the command takes Windows paths there";
#else
  using testing::DiskCall;
  using testing::MemoryDisk;
  const std::string text = readBytes(sampleText);
  const std::string made = forumFileFromText(text, "forums.txt");
  const std::string taken = "ordeline-forums: /bbs/FORUMS.DAT exists; give --force to replace it\n";
  struct Case {
    const char* what;
    bool old;    // FORUMS.DAT is there, "old", 0640
    bool force;
    // Gets the plain disk and the memory beneath it, and returns the disk the command will use. A
    // row can change the memory, make a call fail, or do both.
    std::function<Disk(Disk, const std::shared_ptr<MemoryDisk>&)> wrap;
    // Also decides the expected status: empty means 0, anything else 1.
    std::string err;
    // nullopt means that no such file may exist afterwards. The permissions are compared only when
    // there is one, so the 0 in such a row is never looked at.
    std::optional<std::string> left;  // FORUMS.DAT afterwards
    std::uint32_t permissions;
  };
  auto plain = [](Disk disk, const std::shared_ptr<MemoryDisk>&) { return disk; };
  const std::vector<Case> cases = {
      {"a new file", false, false, plain, "", made, 0644},
      {"replaced, its bits kept", true, true, plain, "", made, 0640},
      {"taken", true, false, plain, taken, "old", 0640},
      {"taken while it was written", false, false,
       [](Disk disk, const std::shared_ptr<MemoryDisk>& memory) {
         // The rival's file appears at an openIn call, when the name was still free at the start.
         // A check made only at the beginning would miss it and overwrite "theirs", so the command
         // must also refuse when it puts its result in place.
         return testing::actingDisk(std::move(disk), DiskCall::openIn, 1,
                                    [memory] { testing::addFile(*memory, "/bbs/FORUMS.DAT", "theirs"); });
       },
       taken, "theirs", 0644},
      {"a directory it may not write", false, false,
       [](Disk disk, const std::shared_ptr<MemoryDisk>& memory) {
         testing::entryAt(*memory, "/bbs")->permissions = 0555;
         return disk;
       },
       "ordeline-forums: cannot write a temporary file in /bbs: Permission denied\n", std::nullopt, 0},
      {"a flush that fails", true, true,
       [](Disk disk, const std::shared_ptr<MemoryDisk>&) {
         // The flush comes before the rename, so the old file is still whole when it fails, and
         // the message names the temporary file. When the rename itself fails, in the next row, it
         // names the target.
         return testing::failingDisk(std::move(disk), DiskCall::sync, 1, hostErrorOf(EIO));
       },
       "ordeline-forums: cannot write /bbs/.FORUMS.DAT.XXXXXX: Input/output error\n", "old", 0640},
      {"a rename that fails", true, true,
       [](Disk disk, const std::shared_ptr<MemoryDisk>&) {
         return testing::failingDisk(std::move(disk), DiskCall::renameIn, 1, hostErrorOf(EROFS));
       },
       "ordeline-forums: cannot write /bbs/FORUMS.DAT: Read-only file system\n", "old", 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new disk for each row, so that no file, permission or open handle carries over.
    auto memory = testing::memoryDisk(false);
    testing::addDirectory(*memory, "/bbs");
    testing::addFile(*memory, "/bbs/forums.txt", text);
    if (c.old) testing::addFile(*memory, "/bbs/FORUMS.DAT", "old", 0640);
    std::ostringstream out;
    std::ostringstream err;
    // wrap runs last, when the files are in place, because it may take away the right to write to
    // the directory.
    ForumsHost host{"/bbs", std::nullopt, &out, &err, c.wrap(testing::diskOn(memory), memory)};
    std::vector<std::string> arguments = {"make", "forums.txt", "FORUMS.DAT"};
    // Goes in at index 1, which gives: make --force forums.txt FORUMS.DAT.
    if (c.force) arguments.insert(arguments.begin() + 1, "--force");
    int status = runForumsCommand(arguments, host);
    EXPECT_EQ(status, c.err.empty() ? 0 : 1);
    // The temporary file's random tail, masked.
    EXPECT_EQ(std::regex_replace(err.str(), std::regex("/\\.FORUMS\\.DAT\\.[A-Za-z0-9]{6}:"), "/.FORUMS.DAT.XXXXXX:"),
              c.err);
    EXPECT_EQ(testing::bytesAt(*memory, "/bbs/FORUMS.DAT"), c.left);
    if (c.left) {
      EXPECT_EQ(testing::entryAt(*memory, "/bbs/FORUMS.DAT")->permissions, c.permissions);
    }
    std::vector<std::string> names = testing::namesAt(*memory, "/bbs");
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"FORUMS.DAT", "forums.txt"};
    // The whole listing is compared, so a temporary file left by any of the failures breaks the
    // row.
    EXPECT_EQ(names, c.left ? expected : std::vector<std::string>{"forums.txt"});
    // Handles must be closed on the failing paths as well as on the good one.
    EXPECT_TRUE(memory->handles.empty()) << memory->handles.size() << " left open";
  }
#endif
}

// The host refuses to rename a file over DIR/, and so does the tool, before
// it leaves a temporary file in the directory.
TEST(ForumsCommandTest, ANameEndingInTheSeparatorOverADirectoryIsRefused) {
  TempDir dir;
  writeBytes(dir / "forums.txt", readBytes(sampleText));
  std::filesystem::create_directory(dir / "DIR");
  // With --force the command may replace an existing name, so the refusal here can only come from
  // DIR being a directory. The message keeps the trailing slash as it was typed.
  Outcome outcome = runIn(dir.path(), {"make", "--force", "forums.txt", "DIR/"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "ordeline-forums: cannot write " + testing::hostPathOf(dir / "DIR") + "/: Not a directory\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "DIR"));
}

TEST(ForumsCommandTest, AFaultInTheTextNamesItsLineAndWritesNothing) {
  TempDir dir;
  // The name stands on the second line, which is the 2 in the message, and has 27 characters where
  // 19 are allowed.
  writeBytes(dir / "forums.txt", "forum 1\nname: The Harbour Light Chat Room\n");
  Outcome outcome = runIn(dir.path(), {"make", "forums.txt", "FORUMS.DAT"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "ordeline-forums: forums.txt:2: the name \"The Harbour Light Chat Room\" has 27 characters; a forum name "
            "holds at most 19\n");
  // Neither FORUMS.DAT nor a temporary file may appear.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"forums.txt"});
}

TEST(ForumsCommandTest, BadUsageGivesStatusTwoAndTheUsage) {
  // In order: no command, no file, a file too many, no target, an unknown command, an unknown
  // option, and --force, which dump does not take.
  const std::vector<std::vector<std::string>> lines = {
      {}, {"dump"}, {"dump", "A.DAT", "B.DAT"}, {"make", "forums.txt"}, {"show", "FORUMS.DAT"},
      {"dump", "--bogus", "FORUMS.DAT"}, {"dump", "--force", "FORUMS.DAT"},
  };
  TempDir dir;
  for (const std::vector<std::string>& line : lines) {
    SCOPED_TRACE(::testing::PrintToString(line));
    Outcome outcome = runIn(dir.path(), line);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    // The leading line break demands that a line of explanation comes before the usage.
    EXPECT_NE(outcome.err.find("\nusage: ordeline-forums dump FORUMS.DAT\n"), std::string::npos) << outcome.err;
  }
  // Help wins over the missing file names. It is what the user asked for, so it goes to the output
  // with status 0 and starts with the usage.
  Outcome help = runIn(dir.path(), {"make", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("usage: ordeline-forums dump FORUMS.DAT\n", 0), 0u) << help.out;
}

TEST(ForumsCommandTest, DumpResolvesByTheSettingsFileTheRunWouldRead) {
  TempDir dir;
  std::filesystem::create_directories(dir / "c" / "BBS");
  std::filesystem::create_directories(dir / "other" / "BBS");
  // The two settings files send drive C to different directories, so the host path in a dump tells
  // which one was read. Neither maps D.
  writeBytes(dir / "ORDELINE.CFG", "Drive C = c\n");
  writeBytes(dir / "alt.cfg", "Drive C = other\n");
  writeBytes(dir / "forums.txt", "forum 1\nname: One\nupload directory: C:\\BBS\nuploads list: D:\\ONE.LST\n");
  // An unmapped drive does not stop make; only dump remarks on it.
  ASSERT_EQ(runIn(dir.path(), {"make", "forums.txt", "FORUMS.DAT"}).status, 0);

  Outcome own = runIn(dir.path(), {"dump", "FORUMS.DAT"});
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_NE(own.out.find("# host paths by the drives of " + testing::hostPathOf(dir / "ORDELINE.CFG") + "\n"),
            std::string::npos);
  EXPECT_NE(own.out.find("upload directory: C:\\BBS\n# host path: " + testing::hostPathOf(dir / "c" / "BBS") + "\n"),
            std::string::npos)
      << own.out;
  EXPECT_NE(own.out.find("uploads list: D:\\ONE.LST\n# no host path: drive D: is not mapped\n"), std::string::npos);

  // ORDELINE.CFG is still there, but the file named by the variable takes its place.
  Outcome named = runIn(dir.path(), {"dump", "FORUMS.DAT"}, "alt.cfg");
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_NE(named.out.find("# host path: " + testing::hostPathOf(dir / "other" / "BBS") + "\n"), std::string::npos);

  Outcome missing = runIn(dir.path(), {"dump", "NOFORUMS.DAT"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "ordeline-forums: cannot read " + testing::hostPathOf(dir / "NOFORUMS.DAT") +
                             ": No such file or directory\n");
  // A named settings file that is missing is an error, with no falling back to ORDELINE.CFG. The
  // output stays empty, so no half dump is taken for a whole one.
  Outcome badSettings = runIn(dir.path(), {"dump", "FORUMS.DAT"}, "none.cfg");
  EXPECT_EQ(badSettings.status, 1);
  EXPECT_EQ(badSettings.out, "");
}

// A round trip through the real program: text to forum file, to dump, and back to a forum file.
// The steps use ASSERT because each needs the output of the one before.
TEST(ForumsCommandTest, TheBuiltToolMakesAndDumpsTheSampleBoard) {
  TempDir dir;
  testing::RunResult made =
      testing::execBuilt(ORDELINE_FORUMS_PROGRAM, dir.path(), {"make", testing::hostPathOf(sampleText), "FORUMS.DAT"});
  ASSERT_EQ(made.status, 0) << made.err;
  testing::RunResult dumped = testing::execBuilt(ORDELINE_FORUMS_PROGRAM, dir.path(), {"dump", "FORUMS.DAT"});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  writeBytes(dir / "dump.txt", dumped.out);
  testing::RunResult again =
      testing::execBuilt(ORDELINE_FORUMS_PROGRAM, dir.path(), {"make", "dump.txt", "AGAIN.DAT"});
  ASSERT_EQ(again.status, 0) << again.err;
  // Equal bytes show that the dump lost nothing make needs. The next check ties the result to the
  // in-process conversion, as two equal files could both be wrong.
  EXPECT_EQ(readBytes(dir / "AGAIN.DAT"), readBytes(dir / "FORUMS.DAT"));
  EXPECT_EQ(readBytes(dir / "FORUMS.DAT"), forumFileFromText(readBytes(sampleText), "forums.txt"));
  // The usage status must also reach the caller as the exit status of the process.
  EXPECT_EQ(testing::execBuilt(ORDELINE_FORUMS_PROGRAM, dir.path(), {"dump"}).status, 2);
}

}  // namespace
}  // namespace ordeline
