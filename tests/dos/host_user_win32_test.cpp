// On Windows a refusal names the run's account alone: its files carry no
// owner that the program could name.

#ifdef _WIN32

#include "dos/host_user.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::TempDir;
using testing::writeBytes;

using testing::hostPathOf;

std::string accountName() {
  wchar_t name[256];
  DWORD size = 256;
  if (!::GetUserNameW(name, &size)) return std::string();
  std::u8string text = std::filesystem::path(std::wstring(name, size - 1)).u8string();
  return std::string(text.begin(), text.end());
}

TEST(HostUserWin32, ARefusalNamesTheAccountAlone) {
  TempDir temp;
  DosPaths paths{{{'C', hostPathOf(temp.path())}}, hostPathOf(temp.path())};
  writeBytes(temp / "GEN.LST", "x");
  const Failure denied("cannot open C:\\GEN.LST: access denied", Failure::Kind::denied, "access denied");
  const std::string account = accountName();
  ASSERT_FALSE(account.empty());
  EXPECT_EQ(runningUserName(), account);
  EXPECT_EQ(reasonInWords(denied, paths, "C:\\GEN.LST"), "permission denied; running as " + account);
  EXPECT_EQ(reasonInWords(denied, paths, "C:\\"), "permission denied; running as " + account);
  // What is there still has an owner to the run, which tells that it is there.
  EXPECT_TRUE(ownerName(paths, "C:\\GEN.LST").has_value());
  EXPECT_EQ(ownerName(paths, "C:\\NONE.LST"), std::nullopt);
}

}  // namespace
}  // namespace ordeline

#endif
