#include "host/program_arguments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ordeline {
namespace {

// A variable's value comes as the program holds host text: the bytes on
// POSIX, UTF-8 of its characters on Windows.
TEST(ProgramArguments, AVariableIsTheHostsTextOrNothing) {
  const char* name = "ORDELINE_TEST_VARIABLE";
#ifdef _WIN32
  ASSERT_EQ(::_wputenv_s(L"ORDELINE_TEST_VARIABLE", L"C:\\F\u00EATES\\ORDELINE.CFG"), 0);
  EXPECT_EQ(environmentVariable(name), std::optional<std::string>("C:\\F\xC3\xAATES\\ORDELINE.CFG"));
  ASSERT_EQ(::_wputenv_s(L"ORDELINE_TEST_VARIABLE", L""), 0);  // unsets it
#else
  ASSERT_EQ(::setenv(name, "/bbs/F\x88TES/ORDELINE.CFG", 1), 0);
  EXPECT_EQ(environmentVariable(name), std::optional<std::string>("/bbs/F\x88TES/ORDELINE.CFG"));
  ASSERT_EQ(::unsetenv(name), 0);
#endif
  EXPECT_EQ(environmentVariable(name), std::nullopt);
}

}  // namespace
}  // namespace ordeline
