#include "text/program_version.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace ordeline {
namespace {

// The files that name the version for a sysop and the package cannot take
// it from the code: each must say the program's own, so that a new project
// version shows up here until they follow.
TEST(ProgramVersion, TheManualPagesAndTheChangelogNameTheProgramsVersion) {
  const std::string title = programTitle();
  ASSERT_EQ(title.rfind("ORDELINE v.", 0), 0u) << title;
  const std::string majorMinor = title.substr(std::string("ORDELINE v.").size());
  struct Case {
    const char* file;
    std::string named;
  };
  const Case cases[] = {
      {"docs/ordeline.1", "\"ORDELINE " + majorMinor + "\""},
      {"docs/ordeline-forums.1", "\"ORDELINE " + majorMinor + "\""},
      {"packaging/changelog", "ordeline (" + std::string(programVersion()) + ")"},
  };
  for (const Case& c : cases) {
    std::string text = testing::readBytes(std::filesystem::path(ORDELINE_SOURCE_DIR) / c.file);
    std::string firstLine = text.substr(0, text.find('\n'));
    EXPECT_NE(firstLine.find(c.named), std::string::npos) << c.file << ": " << firstLine;
  }
  EXPECT_EQ(programVersion(), ORDELINE_VERSION);
  EXPECT_EQ(std::string(ORDELINE_VERSION).rfind(majorMinor + ".", 0), 0u) << majorMinor;
}

}  // namespace
}  // namespace ordeline
