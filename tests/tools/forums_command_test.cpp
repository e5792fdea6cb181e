#include "forums_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "forum/forum_text.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

const std::filesystem::path sampleText =
    std::filesystem::path(ORDELINE_SOURCE_DIR) / "examples" / "board" / "forums.txt";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

Outcome runIn(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
              std::optional<std::string> settingsVariable = std::nullopt) {
  std::ostringstream out;
  std::ostringstream err;
  ForumsHost host{dir, std::move(settingsVariable), &out, &err};
  Outcome outcome;
  outcome.status = runForumsCommand(arguments, host);
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(dir)) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ForumsCommandTest, MakeReplacesAnExistingFileOnlyWithForce) {
  TempDir dir;
  writeBytes(dir / "forums.txt", readBytes(sampleText));
  writeBytes(dir / "FORUMS.DAT", "old");
  std::filesystem::permissions(dir / "FORUMS.DAT", std::filesystem::perms(0640));

  Outcome refused = runIn(dir.path(), {"make", "forums.txt", "FORUMS.DAT"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "ordeline-forums: " + (dir / "FORUMS.DAT").string() + " exists; give --force to replace it\n");
  EXPECT_EQ(readBytes(dir / "FORUMS.DAT"), "old");

  Outcome forced = runIn(dir.path(), {"make", "--force", "forums.txt", "FORUMS.DAT"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.err, "");
  EXPECT_EQ(readBytes(dir / "FORUMS.DAT"), forumFileFromText(readBytes(sampleText), "forums.txt"));
  EXPECT_EQ(std::filesystem::status(dir / "FORUMS.DAT").permissions(), std::filesystem::perms(0640));
  // The temporary file it was written through is gone.
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"FORUMS.DAT", "forums.txt"}));
}

TEST(ForumsCommandTest, AFaultInTheTextNamesItsLineAndWritesNothing) {
  TempDir dir;
  writeBytes(dir / "forums.txt", "forum 1\nname: The Harbour Light Chat Room\n");
  Outcome outcome = runIn(dir.path(), {"make", "forums.txt", "FORUMS.DAT"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "ordeline-forums: forums.txt:2: the name \"The Harbour Light Chat Room\" has 27 characters; a forum name "
            "holds at most 19\n");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"forums.txt"});
}

TEST(ForumsCommandTest, BadUsageGivesStatusTwoAndTheUsage) {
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
    EXPECT_NE(outcome.err.find("\nusage: ordeline-forums dump FORUMS.DAT\n"), std::string::npos) << outcome.err;
  }
  Outcome help = runIn(dir.path(), {"make", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("usage: ordeline-forums dump FORUMS.DAT\n", 0), 0u) << help.out;
}

TEST(ForumsCommandTest, DumpResolvesByTheSettingsFileTheRunWouldRead) {
  TempDir dir;
  std::filesystem::create_directories(dir / "c" / "BBS");
  std::filesystem::create_directories(dir / "other" / "BBS");
  writeBytes(dir / "ORDELINE.CFG", "Drive C = c\n");
  writeBytes(dir / "alt.cfg", "Drive C = other\n");
  writeBytes(dir / "forums.txt", "forum 1\nname: One\nupload directory: C:\\BBS\nuploads list: D:\\ONE.LST\n");
  ASSERT_EQ(runIn(dir.path(), {"make", "forums.txt", "FORUMS.DAT"}).status, 0);

  Outcome own = runIn(dir.path(), {"dump", "FORUMS.DAT"});
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_NE(own.out.find("# host paths by the drives of " + (dir / "ORDELINE.CFG").string() + "\n"),
            std::string::npos);
  EXPECT_NE(own.out.find("upload directory: C:\\BBS\n# host path: " + (dir / "c" / "BBS").string() + "\n"),
            std::string::npos)
      << own.out;
  EXPECT_NE(own.out.find("uploads list: D:\\ONE.LST\n# no host path: drive D: is not mapped\n"), std::string::npos);

  Outcome named = runIn(dir.path(), {"dump", "FORUMS.DAT"}, "alt.cfg");
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_NE(named.out.find("# host path: " + (dir / "other" / "BBS").string() + "\n"), std::string::npos);

  Outcome missing = runIn(dir.path(), {"dump", "NOFORUMS.DAT"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "ordeline-forums: cannot read " + (dir / "NOFORUMS.DAT").string() +
                             ": No such file or directory\n");
  Outcome badSettings = runIn(dir.path(), {"dump", "FORUMS.DAT"}, "none.cfg");
  EXPECT_EQ(badSettings.status, 1);
  EXPECT_EQ(badSettings.out, "");
}

TEST(ForumsCommandTest, TheBuiltToolMakesAndDumpsTheSampleBoard) {
  TempDir dir;
  testing::RunResult made =
      testing::execBuilt(ORDELINE_FORUMS_PROGRAM, dir.path(), {"make", sampleText.string(), "FORUMS.DAT"});
  ASSERT_EQ(made.status, 0) << made.err;
  testing::RunResult dumped = testing::execBuilt(ORDELINE_FORUMS_PROGRAM, dir.path(), {"dump", "FORUMS.DAT"});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  writeBytes(dir / "dump.txt", dumped.out);
  testing::RunResult again =
      testing::execBuilt(ORDELINE_FORUMS_PROGRAM, dir.path(), {"make", "dump.txt", "AGAIN.DAT"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(readBytes(dir / "AGAIN.DAT"), readBytes(dir / "FORUMS.DAT"));
  EXPECT_EQ(readBytes(dir / "FORUMS.DAT"), forumFileFromText(readBytes(sampleText), "forums.txt"));
  EXPECT_EQ(testing::execBuilt(ORDELINE_FORUMS_PROGRAM, dir.path(), {"dump"}).status, 2);
}

}  // namespace
}  // namespace ordeline
