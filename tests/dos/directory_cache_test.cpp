// The directory cache under load: look-ups that reuse the last path's
// directory, the kind of entry it tells, and a board larger than the cache
// holds at once.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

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

// Names held back to back keep each name whole, as a view and as the
// C string that the host is handed, through inserts and erases anywhere.
TEST(NameListTest, NamesStayWholeThroughInsertsAndErases) {
  NameList names;
  std::vector<std::string> expected;
  auto check = [&] {
    ASSERT_EQ(names.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(names[i], expected[i]) << i;
      EXPECT_EQ(std::string(names.cString(i)), expected[i]) << i;
    }
  };
  for (const char* name : {"B.TXT", "D", "LONGER NAME.TXT"}) {
    names.add(name);
    expected.emplace_back(name);
  }
  check();
  names.insert(0, "A");
  expected.insert(expected.begin(), "A");
  names.insert(2, "C.ZIP");
  expected.insert(expected.begin() + 2, "C.ZIP");
  names.insert(names.size(), "Z");
  expected.emplace_back("Z");
  check();
  names.erase(0);
  expected.erase(expected.begin());
  names.erase(2);
  expected.erase(expected.begin() + 2);
  names.erase(names.size() - 1);
  expected.pop_back();
  check();
  EXPECT_EQ(names.all(), expected);
}

// What a path resolves to, or nullopt where findExisting throws.
std::optional<fs::path> found(DosPaths& paths, const std::string& dosPath) {
  try {
    return paths.findExisting(dosPath);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

class DirectoryCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp / "c/AREA/SUB");
    fs::create_directories(temp / "c/OTHER");
    for (const char* file : {"c/AREA/GAME.ZIP", "c/AREA/Mixed.Txt", "c/AREA/mixed.TXT", "c/AREA/README",
                             "c/OTHER/GAME.ZIP", "c/AREA/SUB/DEEP.TXT"}) {
      writeBytes(temp / file, "x");
    }
    // No links on Windows: the tests of what they are skip there.
#ifndef _WIN32
    fs::create_symlink(temp / "c/AREA/GAME.ZIP", temp / "c/AREA/LINK.ZIP");
    fs::create_symlink(temp / "c/AREA/SUB", temp / "c/AREA/LINKDIR");
#endif
  }

  DosPaths paths() { return DosPaths({{'C', testing::hostPathOf(temp / "c")}}, testing::hostPathOf(temp / "c")); }

  TempDir temp;
};

// One area's entries are looked up one after the other in one directory;
// whatever came before, each path resolves as it does in a fresh cache.
TEST_F(DirectoryCacheTest, LookUpsInTheLastDirectoryAnswerAsAFreshCache) {
  const std::vector<std::string> sequence = {
      "C:\\AREA\\GAME.ZIP",  "C:\\AREA\\MISSING.ZIP", "C:\\AREA\\game.zip",    "C:\\AREA\\MIXED.TXT",
      "C:\\AREA\\mixed.TXT", "C:\\AREA\\README.",     "C:\\AREA\\BAD+NAME",    "C:\\AREA\\.",
      "C:\\AREA\\..",        "C:\\AREA\\SUB",         "C:\\AREA\\SUB\\",       "C:\\AREA\\SUB\\DEEP.TXT",
      "C:\\AREA\\GAME.ZIP",  "C:/AREA/GAME.ZIP",      "C:\\AREA\\..\\OTHER\\GAME.ZIP",
      "C:\\AREA\\..\\AREA\\GAME.ZIP", "C:\\OTHER\\GAME.ZIP", "C:\\OTHER\\README", "C:\\AREA\\GAME.ZIP",
      "AREA\\GAME.ZIP",      "AREA\\NONE",            "\\AREA\\GAME.ZIP",      "C:\\NOWHERE\\GAME.ZIP",
      "C:\\AREA\\GAME.ZIP\\X",
  };
  DosPaths warm = paths();
  for (const std::string& dosPath : sequence) {
    SCOPED_TRACE(dosPath);
    DosPaths fresh = paths();
    std::optional<fs::path> expected = found(fresh, dosPath);
    EXPECT_EQ(found(warm, dosPath), expected);
    DosPaths::EntryKind kind = DosPaths::EntryKind::other;
    std::optional<std::string> entry = warm.findEntry(dosPath, kind);
    ASSERT_EQ(entry.has_value(), expected.has_value());
    if (entry) {
      EXPECT_EQ(fs::path(*entry), *expected);
      EXPECT_EQ(kind, warm.kindOf(testing::hostPathOf(*expected)));
    }
  }
}

// A large directory is searched through a summary of its names, in any
// order of look-ups; the program's own creations and deletions change it.
TEST_F(DirectoryCacheTest, ALargeDirectoryFindsEveryNameInAnyOrder) {
  fs::create_directories(temp / "c/BIG");
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    // Many names share their first eight bytes.
    names.push_back((i % 3 == 0 ? "SAMEHEAD" : "F") + std::to_string(i * 7919 % 10007) + (i % 2 ? ".ZIP" : ""));
    writeBytes(temp / "c/BIG" / names.back(), "");
  }
  DosPaths cache = paths();
  auto exists = [&](const std::string& name) {
    DosPaths::EntryKind kind = DosPaths::EntryKind::unknown;
    return cache.findEntry("C:\\BIG\\" + name, kind).has_value();
  };
  // Forwards, backwards, leaping about, and names that are not there.
  for (std::size_t k = 0; k < names.size(); ++k) {
    ASSERT_TRUE(exists(names[k * 1237 % names.size()])) << names[k * 1237 % names.size()];
    ASSERT_TRUE(exists(names[names.size() - 1 - k])) << names[names.size() - 1 - k];
    ASSERT_FALSE(exists(names[k] + "X")) << names[k] + "X";
  }
  TextFile made = openForWriting(cache, "C:\\BIG\\SAMEHEAD0.NEW");
  closeFile(made);
  EXPECT_TRUE(exists("SAMEHEAD0.NEW"));
  deleteFile(cache, "C:\\BIG\\" + names[1500]);
  EXPECT_FALSE(exists(names[1500]));
  for (std::size_t k = 0; k < names.size(); ++k) {
    std::size_t i = k * 1237 % names.size();
    ASSERT_EQ(exists(names[i]), i != 1500) << names[i];
  }
}

TEST_F(DirectoryCacheTest, TellsTheKindOfWhatTheDirectoryHolds) {
#ifdef _WIN32
  GTEST_SKIP() << "its cases include symbolic links, which std::filesystem makes not on Windows";
#else
  DosPaths cache = paths();
  struct Case {
    const char* dosPath;
    DosPaths::EntryKind kind;
  } cases[] = {
      {"C:\\AREA\\GAME.ZIP", DosPaths::EntryKind::file},
      {"C:\\AREA\\SUB", DosPaths::EntryKind::directory},
      // A link may lead anywhere: the host must be asked.
      {"C:\\AREA\\LINK.ZIP", DosPaths::EntryKind::unknown},
      {"C:\\AREA\\LINKDIR", DosPaths::EntryKind::unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosPath);
    DosPaths::EntryKind kind = DosPaths::EntryKind::other;
    ASSERT_TRUE(cache.findEntry(c.dosPath, kind));
    EXPECT_EQ(kind, c.kind);
  }
  // Nothing is known of a directory that was never read.
  EXPECT_EQ(cache.kindOf(testing::hostPathOf(temp / "c/NEVER/READ.ZIP")), DosPaths::EntryKind::unknown);
  // The program's own creation is a file at once, its deletion forgotten.
  TextFile made = openForWriting(cache, "C:\\AREA\\NEW.LST");
  closeFile(made);
  EXPECT_EQ(cache.kindOf(testing::hostPathOf(temp / "c/AREA/NEW.LST")), DosPaths::EntryKind::file);
  deleteFile(cache, "C:\\AREA\\NEW.LST");
  EXPECT_EQ(cache.kindOf(testing::hostPathOf(temp / "c/AREA/NEW.LST")), DosPaths::EntryKind::unknown);
  DosPaths::EntryKind kind = DosPaths::EntryKind::other;
  EXPECT_FALSE(cache.findEntry("C:\\AREA\\NEW.LST", kind));
#endif
}

// Without the host path asked for, a look-up in the last path's directory
// leaves it out exactly where the cache tells the kind; a path resolved
// afresh has it, and the kind agrees with findEntry's.
TEST_F(DirectoryCacheTest, FindsTheKindWithTheHostPathOnlyWhereNeeded) {
#ifdef _WIN32
  GTEST_SKIP() << "its cases include a symbolic link, which std::filesystem makes not on Windows";
#else
  DosPaths cache = paths();
  DosPaths::EntryKind kind = DosPaths::EntryKind::other;
  ASSERT_TRUE(cache.findEntry("C:\\AREA\\README", kind));  // the area's directory is now the last
  struct Case {
    const char* directory;
    const char* name;
    DosPaths::EntryKind kind;
    const char* hostPath;  // below the temporary directory, or nullptr for none
  } cases[] = {
      {"C:\\AREA\\", "GAME.ZIP", DosPaths::EntryKind::file, nullptr},
      {"C:\\AREA\\", "game.zip", DosPaths::EntryKind::file, nullptr},
      {"C:\\AREA\\", "SUB", DosPaths::EntryKind::directory, nullptr},
      {"C:\\AREA\\", "LINK.ZIP", DosPaths::EntryKind::unknown, "c/AREA/LINK.ZIP"},
      {"C:\\AREA\\", "SUB\\DEEP.TXT", DosPaths::EntryKind::file, "c/AREA/SUB/DEEP.TXT"},
      {"C:\\OTHER\\", "GAME.ZIP", DosPaths::EntryKind::file, "c/OTHER/GAME.ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + c.name);
    ASSERT_TRUE(cache.findEntry("C:\\AREA\\README", kind));
    std::optional<FoundEntry> found = cache.findKindIn(c.directory, c.name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, c.kind);
    if (c.hostPath == nullptr) {
      EXPECT_FALSE(found->hostPath);
    } else {
      ASSERT_TRUE(found->hostPath);
      EXPECT_EQ(fs::path(*found->hostPath), temp / c.hostPath);
    }
    std::optional<std::string> whole = cache.findEntryIn(c.directory, c.name, kind);
    ASSERT_TRUE(whole);
    EXPECT_EQ(kind, c.kind);
  }
  EXPECT_FALSE(cache.findKind("C:\\AREA\\MISSING.ZIP"));
  EXPECT_FALSE(cache.findKindIn("C:\\AREA\\", "MISSING.ZIP"));
#endif
}

// A DosPaths moved into another, once it has served a directory, goes on
// as the same one: the cache, the last directory and the program's own
// changes come along; the one moved from serves nothing it no longer holds.
TEST_F(DirectoryCacheTest, AMovedDosPathsGoesOnWithWhatItLearnt) {
  DosPaths first = paths();
  DosPaths::EntryKind kind = DosPaths::EntryKind::other;
  ASSERT_TRUE(first.findEntry("C:\\AREA\\GAME.ZIP", kind));
  std::optional<std::uint64_t> version = first.versionOf(testing::hostPathOf(temp / "c/AREA"));
  ASSERT_TRUE(version);
  DosPaths moved = std::move(first);
  EXPECT_EQ(moved.versionOf(testing::hostPathOf(temp / "c/AREA")), version);
  TextFile made = openForWriting(moved, "C:\\AREA\\NEW.LST");
  closeFile(made);
  EXPECT_NE(moved.versionOf(testing::hostPathOf(temp / "c/AREA")), version);
  ASSERT_TRUE(moved.findEntry("C:\\AREA\\NEW.LST", kind));
  EXPECT_EQ(kind, DosPaths::EntryKind::file);
  // Assigned over: the new one reads the directory afresh.
  moved = paths();
  EXPECT_FALSE(moved.versionOf(testing::hostPathOf(temp / "c/AREA")));
  ASSERT_TRUE(moved.findEntry("C:\\AREA\\NEW.LST", kind));
  EXPECT_TRUE(opensForReading(moved, "C:\\AREA\\", "GAME.ZIP"));
}

// More names than the cache keeps at once: directories read early are let
// go and read again when needed (so memory stays bounded however large the
// board), and still reflect what the program itself created and deleted.
TEST(DirectoryCacheBudget, ABoardLargerThanTheCacheStaysTrue) {
  TempDir temp;
  constexpr int areas = 40;
  constexpr int filesPerArea = 250;
  for (int a = 0; a < areas; ++a) {
    fs::path dir = temp / ("c/A" + std::to_string(a));
    fs::create_directories(dir);
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
    for (int f = 0; f < filesPerArea; ++f) writeBytes(dir / ("F" + std::to_string(f) + ".ZIP"), "");
#pragma GCC diagnostic pop
  }
  DosPaths paths({{'C', testing::hostPathOf(temp / "c")}}, testing::hostPathOf(temp.path()));
  auto area = [](int a) { return "C:\\A" + std::to_string(a) + "\\"; };

  // The first area, changed by the program and behind its back.
  TextFile made = openForWriting(paths, area(0) + "NEW.LST");
  closeFile(made);
  deleteFile(paths, area(0) + "F7.ZIP");
  writeBytes(temp / "c/A0/LATE.ZIP", "");
  EXPECT_FALSE(opensForReading(paths, area(0) + "LATE.ZIP"));  // read already: not seen yet

  for (int a = 1; a < areas; ++a) {
    for (int f = 0; f < filesPerArea; f += 50) {
      ASSERT_TRUE(opensForReading(paths, area(a) + "F" + std::to_string(f) + ".ZIP")) << a << " " << f;
    }
  }
  // Let go and read afresh: the late file is there now, and so is all the
  // program did itself.
  EXPECT_TRUE(opensForReading(paths, area(0) + "LATE.ZIP"));
  EXPECT_TRUE(opensForReading(paths, area(0) + "NEW.LST"));
  EXPECT_FALSE(opensForReading(paths, area(0) + "F7.ZIP"));
  EXPECT_TRUE(opensForReading(paths, area(0) + "f8.zip"));
  EXPECT_EQ(paths.namesIn(testing::hostPathOf(temp / "c/A0")).size(), static_cast<std::size_t>(filesPerArea + 1));
  for (int a = 0; a < areas; ++a) {
    SCOPED_TRACE(a);
    EXPECT_EQ(paths.findExisting(area(a) + "F249.ZIP"), temp / ("c/A" + std::to_string(a)) / "F249.ZIP");
  }
}

}  // namespace
}  // namespace ordeline
