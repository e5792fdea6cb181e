/*
 * Checks the path functions as pure text work: no test touches a disk. Splitting, joining and
 * normalising are each held to two answers, a literal one in the table and the one
 * std::filesystem::path gives for the same input, so a wrong table entry fails as well as a wrong
 * function. Those three tables run on POSIX only. The containment test runs everywhere and has
 * only its table to go by.
 */
#include "host/host_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ordeline {
namespace {

namespace fs = std::filesystem;

// Joining, the parent and the last name, each as the library's own path
// type answers it, which the program used before it had its own.
struct Split {
  const char* path;
  const char* parent;
  const char* last;
};

TEST(HostPath, ParentAndLastNameAsTheLibraryGivesThem) {
#ifdef _WIN32
  GTEST_SKIP() << "the cases are POSIX paths; Windows paths have drive roots, shares and either slash (their table is in disk_win32_test.cpp)";
#else
  // A path that ends in a slash has an empty last name, and its parent is the path without that
  // slash: "a/b/" splits into "a/b" and "".
  const Split cases[] = {
      {"/a/b", "/a", "b"},  {"/a", "/", "a"},         {"/", "/", ""},       {"a", "", "a"},
      {"a/b/", "a/b", ""},  {"/a//b", "/a", "b"},     {"//a", "/", "a"},    {"", "", ""},
      {"/A.LST", "/", "A.LST"}, {"/x/.ORD-A.LST.NEW", "/x", ".ORD-A.LST.NEW"},
  };
  for (const Split& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(parentPath(c.path), c.parent);
    EXPECT_EQ(lastName(c.path), c.last);
    EXPECT_EQ(parentPath(c.path), fs::path(c.path).parent_path().native());
    EXPECT_EQ(lastName(c.path), fs::path(c.path).filename().native());
  }
#endif
}

struct Join {
  const char* directory;
  const char* name;
  const char* joined;
};

TEST(HostPath, JoinsAsTheLibraryJoins) {
#ifdef _WIN32
  GTEST_SKIP() << "the cases are POSIX paths; Windows paths have drive roots, shares and either slash (their table is in disk_win32_test.cpp)";
#else
  // A name that starts with a slash replaces the directory, and an empty name still adds the
  // slash: "/a" with "" gives "/a/".
  const Join cases[] = {
      {"/a", "b", "/a/b"},   {"/a/", "b", "/a/b"}, {"/", "b", "/b"},       {"", "b", "b"},
      {"/a", "/b", "/b"},    {"/a", "b/c", "/a/b/c"}, {"/a", "", "/a/"},   {"a", "B.TXT", "a/B.TXT"},
  };
  for (const Join& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " + " + c.name);
    EXPECT_EQ(joinedPath(c.directory, c.name), c.joined);
    EXPECT_EQ(joinedPath(c.directory, c.name), (fs::path(c.directory) / c.name).native());
  }
#endif
}

struct Normal {
  const char* path;
  const char* normal;
};

TEST(HostPath, NormalFormDropsEmptyPointAndParentNames) {
#ifdef _WIN32
  GTEST_SKIP() << "the cases are POSIX paths; Windows paths have drive roots, shares and either slash (their table is in disk_win32_test.cpp)";
#else
  const Normal cases[] = {
      {"/", "/"},           {"/a/b", "/a/b"},     {"/a/b/", "/a/b"},   {"//a///b", "/a/b"},
      {"/a/./b/.", "/a/b"}, {"/a/b/..", "/a"},    {"/a/../..", "/"},   {"/../a", "/a"},
      {"/a/..b/c", "/a/..b/c"}, {"/.", "/"},
  };
  for (const Normal& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(normalPath(c.path), c.normal);
    fs::path library = fs::path(c.path).lexically_normal();
    // The library keeps a closing slash where normalPath drops it: "/a/b/" stays "/a/b/" there,
    // and its parent path is then "/a/b". The root has no relative part and is left as it is.
    if (!library.has_filename() && library.has_relative_path()) library = library.parent_path();
    EXPECT_EQ(normalPath(c.path), library.native());
  }
#endif
}

struct Within {
  const char* path;
  const char* root;
  bool within;
  std::size_t depthBelow;  // of the path less the root's, when within
  const char* below;
};

TEST(HostPath, LiesWithinNameByName) {
  const Within cases[] = {
      {"/a/b", "/a", true, 1, "b"},     {"/a", "/a", true, 0, ""},     {"/ab", "/a", false, 0, ""},
      {"/a/b/c", "/", true, 3, "a/b/c"}, {"/", "/", true, 0, ""},      {"/a", "/a/b", false, 0, ""},
      {"/bbs/FILES/X", "/bbs/FILES", true, 1, "X"},
  };
  for (const Within& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " in " + c.root);
    EXPECT_EQ(liesWithin(c.path, c.root), c.within);
    // Depth and remainder mean something only below the root. For "/a" in "/a/b" the unsigned
    // difference of depths would wrap.
    if (!c.within) continue;
    EXPECT_EQ(depthOf(c.path) - depthOf(c.root), c.depthBelow);
    EXPECT_EQ(pathBelow(c.path, c.root), c.below);
  }
}

}  // namespace
}  // namespace ordeline
