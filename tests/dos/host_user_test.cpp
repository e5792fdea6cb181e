/*
 * Checks how a refused file access is put into words: who runs the program, who owns what was
 * refused, and the sentence built from both. Drive C: is mapped to a fresh temp folder, GEN.LST is
 * created there, and the answers are compared with the host's own user database. On Windows the
 * tests are skipped.
 */
#include "dos/host_user.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::TempDir;
using testing::writeBytes;

#ifndef _WIN32
// Falls back to the decimal id when the database has no entry, the same form ownerName gives for
// an unnamed owner.
std::string nameOf(uid_t user) {
  struct passwd* entry = ::getpwuid(user);
  return entry != nullptr ? entry->pw_name : std::to_string(user);
}
#endif

TEST(HostUser, ARefusalNamesTheRunsUserAndTheOwnerOfWhatWasRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX owners and passwd names: Windows files have no uid";
#else
  TempDir temp;
  DosPaths paths{{{'C', testing::hostPathOf(temp.path())}}, testing::hostPathOf(temp.path())};
  writeBytes(temp / "GEN.LST", "x");
  // Built by hand, since the test's user would not be refused its own file. The kind denied makes
  // reasonInWords name the users; the other failures below do not get that sentence.
  const Failure denied("cannot open C:\\GEN.LST: access denied", Failure::Kind::denied, "access denied");
  const std::string me = nameOf(::geteuid());
  EXPECT_EQ(runningUserName(), me);
  EXPECT_EQ(ownerName(paths, "C:\\GEN.LST"), me);
  EXPECT_EQ(ownerName(paths, "C:\\NONE.LST"), std::nullopt);
  EXPECT_EQ(reasonInWords(denied, paths, "C:\\GEN.LST"),
            "permission denied; running as " + me + ", the file belongs to " + me);
  EXPECT_EQ(reasonInWords(denied, paths, "C:\\"), "permission denied; running as " + me + ", the folder belongs to " + me);
  // Nothing there to own: the run's user alone.
  EXPECT_EQ(reasonInWords(denied, paths, "C:\\NONE.LST"), "permission denied; running as " + me);
  // Other failures keep their reason, or their message when they have none.
  EXPECT_EQ(reasonInWords(Failure("cannot write C:\\GEN.LST: disk full", Failure::Kind::other, "disk full"), paths,
                          "C:\\GEN.LST"),
            "disk full");
  EXPECT_EQ(reasonInWords(Failure("the status report is not open"), paths, "C:\\GEN.LST"),
            "the status report is not open");
#endif
}

TEST(HostUser, AnOwnerWithoutANameIsNamedByItsNumber) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX owners and passwd names: Windows files have no uid";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives a file away";
  // Counts up from 4242 to the first id without a passwd entry.
  uid_t unnamed = 4242;
  while (::getpwuid(unnamed) != nullptr) ++unnamed;
  TempDir temp;
  DosPaths paths{{{'C', testing::hostPathOf(temp.path())}}, testing::hostPathOf(temp.path())};
  writeBytes(temp / "GEN.LST", "x");
  ASSERT_EQ(::chown((temp / "GEN.LST").c_str(), unnamed, unnamed), 0);
  EXPECT_EQ(ownerName(paths, "C:\\GEN.LST"), std::to_string(unnamed));
#endif
}

}  // namespace
}  // namespace ordeline
