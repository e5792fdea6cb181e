// The DOS layer on a board held in memory, once for an ordinary user and
// once for root: what resolves, what the directory cache sees, the text
// read and written, the changes refused, and the replacement that is whole
// or not made at all. Where the two users differ, each case says what each
// one meets.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_path.h"
#include "text/failure.h"
#include "dos/file_rules.h"
#include "dos/replacement.h"
#include "dos/text_file.h"
#include "support/memory_disk.h"

namespace ordeline {
namespace {

using testing::addDirectory;
using testing::addFile;
using testing::bytesAt;
using testing::entryAt;
using testing::MemoryDisk;
using testing::namesAt;

// Beside no directory of the host: the layer's own look at the host's
// paths (making them canonical) finds nothing there to follow.
const std::string board = "/ordeline-memory-board";
// Built from `board`, which must stay defined above it: namespace-scope strings in one file are
// initialised in the order they are written.
const std::string c = board + "/c";

// What one user meets, and what root meets when it differs.
struct PerUser {
  // With `root` left out both users meet the same thing. {"in", "new\r\n"} gives "in" for the
  // ordinary user and "new\r\n" for root.
  const char* user;
  const char* root = nullptr;
  std::string at(bool privileged) const { return privileged && root != nullptr ? root : user; }
};

// The parameter is true for root. Each test gets a fresh board, but the cases looped over inside
// one test share it, so a change made by one case is there for the next.
class DosLayer : public ::testing::TestWithParam<bool> {
 protected:
  // A skip in SetUp keeps the test body from running, which a return from the constructor could
  // not do.
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the disk in memory holds POSIX paths and modes: the DOS layer takes Windows paths there";
#endif
  }
  // The members declared below are already initialised when this body runs, so the board can be
  // built through `m`.
  DosLayer() {
    addDirectory(m, board);
    addDirectory(m, c);
    addDirectory(m, board + "/d");
    addFile(m, board + "/d/DATA.DAT", "d");
    addDirectory(m, c + "/FILES");
    addFile(m, c + "/FILES/Read.Me", "r");
    addFile(m, c + "/FILES/UPPER.TXT", "u");
    // Mode 0 gives the ordinary user neither listing nor search, so even the exact path of IN.TXT
    // is not found; root passes the bits by.
    addDirectory(m, c + "/LOCKED", 0);
    addFile(m, c + "/LOCKED/IN.TXT", "in");
    addDirectory(m, c + "/NOREAD", 0311);  // searched, never listed
    addFile(m, c + "/NOREAD/EXACT.TXT", "e");
    // Without write bits the ordinary user can neither make, replace nor delete an entry here,
    // whatever the file's own bits are.
    addDirectory(m, c + "/SHUT", 0555);
    addFile(m, c + "/SHUT/A.TXT", "a\r\n");
    addFile(m, c + "/RO.TXT", "ro\r\n", 0444);
    // The owner is neither root nor the user the disk runs as, so the ordinary user is refused
    // writing.
    addFile(m, c + "/THEIRS.TXT", "theirs\r\n").user = 4242;
    addFile(m, c + "/LIST.LST", "old\r\n", 0664);
  }
  bool root() const { return GetParam(); }
  // Made at the first call and kept for the whole test, so that the directory cache lives on from
  // one step to the next. C's root is also the current directory, where relative paths start.
  DosPaths& paths() {
    if (!paths_) {
      paths_ = std::make_unique<DosPaths>(DriveMap{{'C', c}, {'D', board + "/d"}}, c, std::set<char>{},
                                          testing::diskOn(memory));
    }
    return *paths_;
  }
  // What a step met: its failure, or "done".
  std::string outcome(const std::function<void(DosPaths&)>& step) {
    // Only a Failure becomes text to compare; any other exception leaves the step and fails the
    // test.
    try {
      step(paths());
    } catch (const Failure& failure) {
      return failure.what();
    }
    return "done";
  }

  // The order of these members matters: `m` refers into `memory`, and `paths_`, declared last, is
  // destroyed before the disk it works on.
  std::shared_ptr<MemoryDisk> memory = testing::memoryDisk(GetParam());
  MemoryDisk& m = *memory;
  std::unique_ptr<DosPaths> paths_;
};

INSTANTIATE_TEST_SUITE_P(Users, DosLayer, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Root" : "User"; });

TEST_P(DosLayer, ResolvesPathsAsDosDoes) {
  struct Case {
    const char* dosPath;
    PerUser found;  // the host path, or the failure
  };
  // ".." stops at the drive's root, and trailing points and blanks are dropped. In NOREAD the
  // exact spelling is found without a listing, but "exact.txt" needs one to match the case, which
  // only root gets.
  const Case cases[] = {
      {"C:\\FILES\\READ.ME", {"/c/FILES/Read.Me"}},
      {"c:/files/upper.txt", {"/c/FILES/UPPER.TXT"}},
      {"C:\\..\\..\\FILES\\READ.ME. ", {"/c/FILES/Read.Me"}},
      {"FILES\\..\\FILES\\UPPER.TXT", {"/c/FILES/UPPER.TXT"}},
      {"D:DATA.DAT", {"/d/DATA.DAT"}},
      {"E:\\X.TXT", {"E:\\X.TXT: drive E: is not mapped"}},
      {"C:\\NONE\\X.TXT", {"C:\\NONE\\X.TXT: no such directory \"NONE\""}},
      {"C:\\FILES\\A+B", {"C:\\FILES\\A+B: invalid name \"A+B\""}},
      {"C:\\FILES\\UPPER.TXT\\X", {"C:\\FILES\\UPPER.TXT\\X: \"UPPER.TXT\" is not a directory"}},
      {"C:\\LOCKED\\IN.TXT", {"C:\\LOCKED\\IN.TXT: no such file", "/c/LOCKED/IN.TXT"}},
      {"C:\\NOREAD\\EXACT.TXT", {"/c/NOREAD/EXACT.TXT"}},
      {"C:\\NOREAD\\exact.txt", {"C:\\NOREAD\\exact.txt: no such file", "/c/NOREAD/EXACT.TXT"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dosPath);
    std::string found;
    try {
      // Cuts the board's prefix, so "/ordeline-memory-board/c/FILES/Read.Me" is compared as
      // "/c/FILES/Read.Me". A failure's text has no such prefix and is compared whole.
      found = paths().findExisting(k.dosPath).substr(board.size());
    } catch (const Failure& failure) {
      found = failure.what();
    }
    EXPECT_EQ(found, k.found.at(root()));
  }
}

TEST_P(DosLayer, TheDirectoryCacheSeesTheFilesTheRunMakesAndRemoves) {
  // This look-up must come first: it has the directory read and cached without NEW.TXT, so that
  // finding the file later proves that the cache was told of it.
  EXPECT_THROW(paths().findExisting("C:\\FILES\\NEW.TXT"), Failure);
  TextFile file = openForWriting(paths(), "C:\\FILES\\NEW.TXT");
  writeLine(file, "made");
  closeFile(file);
  EXPECT_EQ(paths().findExisting("c:\\files\\new.txt"), c + "/FILES/NEW.TXT");
  // namesIn gives byte order, so the new name comes first although it was added last.
  EXPECT_EQ(paths().namesIn(c + "/FILES").all(), (std::vector<std::string>{"NEW.TXT", "Read.Me", "UPPER.TXT"}));
  EXPECT_EQ(bytesAt(m, c + "/FILES/NEW.TXT"), "made\r\n");
  EXPECT_TRUE(opensForReading(paths(), "C:\\FILES\\NEW.TXT"));

  // Deleted under another case than it was made with: the name must be matched to NEW.TXT on the
  // disk and leave the cache as well.
  deleteFile(paths(), "C:\\FILES\\new.txt");
  EXPECT_THROW(paths().findExisting("C:\\FILES\\NEW.TXT"), Failure);
  EXPECT_FALSE(opensForReading(paths(), "C:\\FILES\\NEW.TXT"));
  EXPECT_EQ(namesAt(m, c + "/FILES"), (std::vector<std::string>{"Read.Me", "UPPER.TXT"}));
}

TEST_P(DosLayer, ReadsAndWritesDosText) {
  struct Case {
    const char* what;
    std::optional<std::string> before;  // nothing: no file
    bool append;
    std::vector<std::string> lines;  // written
    std::string after;
    std::vector<std::string> read;   // the lines read back
  };
  // Appending overwrites a closing 0x1A instead of writing after it. In the last case a lone CR or
  // LF ends a line, the NUL is dropped and 0x1A ends the text; the length 8 is given because the
  // NUL would otherwise cut the string to "x\ry\nz".
  const Case cases[] = {
      {"written afresh", std::nullopt, false, {"one", "", "two"}, "one\r\n\r\ntwo\r\n", {"one", "", "two"}},
      {"emptied and written", "old\r\nlines\r\n", false, {"new"}, "new\r\n", {"new"}},
      {"appended at the end", "a\r\n", true, {"b"}, "a\r\nb\r\n", {"a", "b"}},
      {"appended at the end-of-file mark", "a\r\n\x1A", true, {"b"}, "a\r\nb\r\n", {"a", "b"}},
      {"appended to nothing", std::nullopt, true, {"b"}, "b\r\n", {"b"}},
      // Opened to append and closed unwritten, the file stays as it was.
      {"read as DOS reads", std::string("x\ry\nz\0w\x1A", 8), true, {}, std::string("x\ry\nz\0w\x1A", 8),
       {"x", "y", "zw"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.before) {
      // The file is put straight on the disk, past DosPaths, and spelled as in the DOS path opened
      // below.
      if (entryAt(m, c + "/T.TXT") == nullptr) addFile(m, c + "/T.TXT", "");
      entryAt(m, c + "/T.TXT")->bytes = *k.before;
    }
    TextFile file = k.append ? openForAppending(paths(), "C:\\T.TXT") : openForWriting(paths(), "C:\\T.TXT");
    for (const std::string& line : k.lines) writeLine(file, line);
    // Closed before the bytes are compared, since written text may reach the disk only at the
    // close.
    closeFile(file);
    EXPECT_EQ(bytesAt(m, c + "/T.TXT"), k.after);
    TextFile in = openForReading(paths(), "C:\\T.TXT");
    std::vector<std::string> read;
    while (!atEnd(in)) read.push_back(readLine(in));
    closeFile(in);
    EXPECT_EQ(read, k.read);
    // Clears the way for the next case: "appended to nothing" follows a case that leaves a file.
    deleteFile(paths(), "C:\\T.TXT");
  }
}

using Step = std::function<void(DosPaths&)>;

// Nothing is opened until the step is run. The lambda keeps only the pointer, so the path must
// outlive it, as a string literal does.
Step writing(const char* dosPath) {
  return [dosPath](DosPaths& p) {
    TextFile file = openForWriting(p, dosPath);
    writeLine(file, "new");
    closeFile(file);
  };
}

// If a call throws before the commit, the destructor of `file` discards the new text and the old
// file stays.
Step replacing(const char* dosPath) {
  return [dosPath](DosPaths& p) {
    TextFile file = openReplacement(p, dosPath);
    writeLine(file, "new");
    commitReplacement(file);
  };
}

Step deleting(const char* dosPath) {
  return [dosPath](DosPaths& p) { deleteFile(p, dosPath); };
}

TEST_P(DosLayer, RefusesTheChangesThatDosOrTheHostRefuses) {
  struct Case {
    const char* what;
    Step step;
    PerUser met;
    const char* file;                // as it is after the step (host path below C)
    PerUser bytes;                   // "gone" for no file
    bool readOnlyVolume = false;
  };
  // The order counts for root: A.TXT in SHUT is first replaced, then deleted by a later case,
  // while for the ordinary user it keeps its old bytes through both.
  const Case cases[] = {
      // The DOS attribute binds root too.
      {"a read-only file written", writing("C:\\RO.TXT"), {"cannot open C:\\RO.TXT: the file is read-only"}, "/RO.TXT",
       {"ro\r\n"}},
      {"a read-only file replaced", replacing("C:\\RO.TXT"), {"cannot open C:\\RO.TXT: the file is read-only"},
       "/RO.TXT", {"ro\r\n"}},
      {"a read-only file deleted", deleting("C:\\RO.TXT"), {"cannot delete C:\\RO.TXT: the file is read-only"},
       "/RO.TXT", {"ro\r\n"}},
      {"another user's file written", writing("C:\\THEIRS.TXT"), {"cannot open C:\\THEIRS.TXT: access denied", "done"},
       "/THEIRS.TXT", {"theirs\r\n", "new\r\n"}},
      {"a file replaced in a folder without write bits", replacing("C:\\SHUT\\A.TXT"),
       {"cannot open C:\\SHUT\\A.TXT: access denied", "done"}, "/SHUT/A.TXT", {"a\r\n", "new\r\n"}},
      {"a file made in a folder without write bits", writing("C:\\SHUT\\B.TXT"),
       {"cannot open C:\\SHUT\\B.TXT: access denied", "done"}, "/SHUT/B.TXT", {"gone", "new\r\n"}},
      {"a file deleted from a folder without write bits", deleting("C:\\SHUT\\A.TXT"),
       {"cannot delete C:\\SHUT\\A.TXT: access denied", "done"}, "/SHUT/A.TXT", {"a\r\n", "gone"}},
      {"a file written in a folder that cannot be searched", writing("C:\\LOCKED\\IN.TXT"),
       {"cannot open C:\\LOCKED\\IN.TXT: access denied", "done"}, "/LOCKED/IN.TXT", {"in", "new\r\n"}},
      {"a folder written as a file", writing("C:\\FILES"), {"cannot open C:\\FILES: is a directory"}, "/FILES",
       {"gone"}},
      {"a file replaced on a read-only volume", replacing("C:\\LIST.LST"),
       {"cannot open C:\\LIST.LST: read-only file system"}, "/LIST.LST", {"old\r\n"}, true},
      {"a file deleted on a read-only volume", deleting("C:\\LIST.LST"),
       {"cannot delete C:\\LIST.LST: read-only file system"}, "/LIST.LST", {"old\r\n"}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Set for this step alone and cleared below; the EXPECT checks do not leave the loop, so the
    // reset is reached even when one fails.
    m.readOnly = k.readOnlyVolume;
    EXPECT_EQ(outcome(k.step), k.met.at(root()));
    // Read from the disk itself, not through DosPaths. A folder has no bytes either, so "gone" is
    // also what the case of FILES expects.
    EXPECT_EQ(bytesAt(m, c + k.file).value_or("gone"), k.bytes.at(root()));
    m.readOnly = false;
  }
  // No refusal left a file open or a temporary file behind.
  EXPECT_EQ(namesAt(m, c), (std::vector<std::string>{"FILES", "LOCKED", "NOREAD", "SHUT", "RO.TXT", "THEIRS.TXT",
                                                    "LIST.LST"}));
}

TEST_P(DosLayer, AReplacementIsWholeOrNotMadeAtAll) {
  testing::MemoryEntry& old = *entryAt(m, c + "/LIST.LST");
  // An owner and a group unlike those of the running user, so that the checks at the end can tell
  // kept ones from new ones.
  old.user = 4242;
  old.group = 55;
  const std::string lines(300, 'x');
  struct Case {
    const char* what;
    std::optional<std::uint64_t> room;
    std::string met;
    std::string after;
  };
  // Two lines of 300 bytes with their CR LF take 604 bytes: too many for 100 free, few enough for
  // 1000. The failing case comes first, as it needs the old text still in place.
  const Case cases[] = {
      {"no room for the new text", 100, "cannot write C:\\LIST.LST: disk full", "old\r\n"},
      {"room enough", 1000, "done", lines + "\r\n" + lines + "\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    m.freeBytes = k.room;
    EXPECT_EQ(outcome([&](DosPaths& p) {
                TextFile file = openReplacement(p, "C:\\LIST.LST");
                writeLine(file, lines);
                writeLine(file, lines);
                commitReplacement(file);
              }),
              k.met);
    EXPECT_EQ(bytesAt(m, c + "/LIST.LST"), k.after);
    // LIST.LST was added to the board last, so a temporary file left behind would stand after it.
    EXPECT_EQ(namesAt(m, c).back(), "LIST.LST");  // no temporary file is left
    // The cache must agree with the disk, so that it neither keeps the temporary name nor loses
    // LIST.LST.
    EXPECT_EQ(paths().namesIn(c).size(), namesAt(m, c).size());
  }
  // The new file keeps the old one's bits; only root may keep its owner.
  const testing::MemoryEntry& made = *entryAt(m, c + "/LIST.LST");
  // Looked up anew above, because the replacement may have put another entry in the place of
  // `old`.
  EXPECT_EQ(made.permissions, 0664u);
  EXPECT_EQ(made.user, root() ? 4242u : m.user);
  EXPECT_EQ(made.group, root() ? 55u : m.group);
  // The new text takes 604 bytes and the old file's 5 come back: 1000 - 604 + 5 = 401. The first
  // case does not count, as the room is set anew for each.
  EXPECT_EQ(*m.freeBytes, 1000u - 2 * lines.size() - 4 + 5);
}

}  // namespace
}  // namespace ordeline
