/*
 * Drives the DOS file layer from end to end: text files read, written, appended and replaced,
 * records read at offsets, deletions, kinds of failure, and dry runs that keep their changes in
 * memory. Most steps go through a DosPaths that maps C: to a temp folder; it holds the disk in
 * use, the directory cache and which files are open, so opening, closing and deleting affect each
 * other through it. Tests set up host files, act through DOS names, then compare the host's bytes
 * directly. Putting another disk into DosPaths turns the same calls into a dry run.
 */
#include "dos/file_rules.h"
#include "dos/record_file.h"
#include "dos/replacement.h"
#include "dos/text_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dry_run_disk.h"
#include "text/failure.h"
#include "dos/file_stamp.h"
#include "support/failing_disk.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

using Lines = std::vector<std::string>;

// The paths cache the temp dir on first use, so fixtures write their files
// before the first open (files made behind its back stay unseen, by design).
class TextFileTest : public ::testing::Test {
 protected:
  // Every line up to the end, as the callers read: atEnd before each line.
  Lines readAll(const std::string& bytes) {
    // Overwrites the same IN.TXT on each call. Its name stays valid in the directory cache and
    // only the bytes change, so one fixture serves a whole table.
    writeBytes(temp / "IN.TXT", bytes);
    TextFile file = openForReading(paths, "C:\\IN.TXT");
    Lines lines;
    while (!atEnd(file)) lines.push_back(readLine(file));
    EXPECT_THROW(readLine(file), Failure);  // input past the end
    // The refused read must leave the file at its end and still closable.
    EXPECT_TRUE(atEnd(file));
    closeFile(file);
    return lines;
  }

  // The step is a plain function pointer, so the lambdas given to it cannot capture and get the
  // paths and the name as arguments. A step that goes through yields "(no failure)", which shows
  // up clearly in a failed comparison.
  std::string failureOf(void (*step)(DosPaths&, const char*), const char* dosPath) {
    try {
      step(paths, dosPath);
    } catch (const Failure& failure) {
      return failure.what();
    }
    return "(no failure)";
  }

  // Stands before paths because members are initialised in the order of their declaration and
  // paths is built from this folder.
  TempDir temp;
  DosPaths paths{{{'C', testing::hostPathOf(temp.path())}}, testing::hostPathOf(temp.path())};
};

// Turns each digit 0 into a NUL byte, which a plain literal could not hold without being cut short
// there. "0A0B00\r\n0\r\n" becomes 11 bytes, five of them NUL. Text passed in can therefore
// contain no real 0.
std::string nul(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '0') c = '\0';
  }
  return out;
}

// A dry run of the file layer over drive C: at `board`: its disk keeps
// every change in memory, and reaches the board's directories itself.
std::shared_ptr<DryRunFiles> runDry(DosPaths& paths, const HostPath& board) {
  auto files = std::make_shared<DryRunFiles>();
  // The whole DosPaths is replaced, its directory cache included. The same files object goes to
  // the new disk and back to the caller, which is how a test sees what was written.
  paths = DosPaths{{{'C', board}}, board, {}, dryRunDisk(hostDisk(), files)};
  return files;
}

// What a dry run wrote at a DOS path; nothing in a real run (no files).
std::optional<std::string> writtenInDryRun(DryRunFiles* files, DosPaths& paths, const char* dosPath) {
  if (files == nullptr) return std::nullopt;
  // What was written is looked up by host path, so the DOS name has to be resolved first.
  return writtenAt(*files, paths.findForCreating(dosPath));
}

// Unlike readAll this writes nothing first, so it also reads files that exist only in a dry run's
// memory.
Lines linesOf(DosPaths& paths, const char* dosPath) {
  TextFile file = openForReading(paths, dosPath);
  Lines lines;
  while (!atEnd(file)) lines.push_back(readLine(file));
  closeFile(file);
  return lines;
}

TEST_F(TextFileTest, ReadsLinesAsDosDoesWithLoneLfEndingALine) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  // CR directly followed by LF is one line end; any other CR or LF is an end by itself. In
  // "A\n\rB" the LF ends A, the CR ends an empty line and B follows. An end at the very end of the
  // file opens no further line, so "\r\n" alone is one empty line. A NUL vanishes from the text
  // but still counts as having begun a line: NUL then Ctrl-Z gives an empty line.
  const Case cases[] = {
      {"CR LF", "A\r\nB\r\n", {"A", "B"}},
      {"last line without end", "A\r\nB", {"A", "B"}},
      {"lone LF ends a line", "A\nB\r\n", {"A", "B"}},
      {"LF CR is two line ends", "A\n\rB", {"A", "", "B"}},
      {"lone CR ends a line", "A\rB\r\n", {"A", "B"}},
      {"CR CR LF", "A\r\r\nB", {"A", "", "B"}},
      {"empty line kept", "A\r\n\r\n", {"A", ""}},
      {"only a line end", "\r\n", {""}},
      {"empty file", "", {}},
      {"NUL dropped", nul("0A0B00\r\n0\r\n"), {"AB", ""}},
      {"NUL before Ctrl-Z is a line", nul("A\r\n0\x1a"), {"A", ""}},
      {"tab and high bytes kept", "\tA\xb3\xc4\xff\r\n", {"\tA\xb3\xc4\xff"}},
      {"1000 bytes", std::string(1000, 'x') + "\r\nB", {std::string(1000, 'x'), "B"}},
      {"other low bytes in a long line", "\t\x01\x1b\x1f\x7f\x80\xff" + std::string(20, 'x') + "\x0b\r\nB",
       {"\t\x01\x1b\x1f\x7f\x80\xff" + std::string(20, 'x') + "\x0b", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readAll(c.bytes), c.lines);
  }
}

TEST_F(TextFileTest, LineEndsAndMarksAcrossReadBoundaries) {
  // Put each special byte on the last byte of a power-of-two block and past
  // it, wherever the reader's buffer ends.
  for (std::size_t block = 512; block <= 262144; block *= 2) {
    SCOPED_TRACE(block);
    std::string x(block - 1, 'x');
    EXPECT_EQ(readAll(x + "\r\nB"), (Lines{x, "B"}));
    EXPECT_EQ(readAll(x + "\n\rB"), (Lines{x, "", "B"}));
    // The literal is split because B is a hex digit and would otherwise be taken into the \x1a
    // escape. The CR ends the long line, so the mark stands at a line start and is dropped.
    EXPECT_EQ(readAll(x + "\r\x1a" "B"), (Lines{x, "B"}));
    // Only a line end follows the mark here, so the file ends there and no empty line comes after
    // the long one.
    EXPECT_EQ(readAll(x + "\r\x1a" "\r\n"), (Lines{x}));
    // The dropped NUL must not break the line: the letters before the boundary and the B after it
    // form one line.
    EXPECT_EQ(readAll(x + std::string(1, '\0') + "B\r\n"), (Lines{x + "B"}));
    EXPECT_EQ(readAll(x + "\x1a"), (Lines{x}));
  }
  // A long run of mixed lines reads back exactly.
  std::string bytes;
  Lines expected;
  const char* const ends[] = {"\r\n", "\r", "\n"};
  // Lengths run from 1 to 300 and the ends take turns: one a with CR LF, 38 b with a lone CR, 75 c
  // with a lone LF, and so on. In all that is 455500 bytes, more than the largest block tried
  // above, so the run crosses buffer ends at irregular places.
  for (int i = 0; i < 3000; ++i) {
    // Never empty: an empty line after a lone CR would turn its LF into CR LF.
    std::string line(static_cast<std::size_t>(1 + (i * 37) % 300), static_cast<char>('a' + i % 26));
    expected.push_back(line);
    bytes += line + ends[i % 3];
  }
  EXPECT_EQ(readAll(bytes), expected);
}

// Unix tools append to a list that DOS saved with a Ctrl-Z at its end.
TEST_F(TextFileTest, CtrlZEndsTheFileOnlyWhereNoTextFollowsIt) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  // Whether a Ctrl-Z ends the file depends on what follows it, so this run forces the reader to
  // look 10000 bytes ahead before it can decide.
  const std::string blanks(10000, ' ');
  // After a Ctrl-Z, only NULs, blanks, CRs, LFs and further Ctrl-Zs count as no text, and then the
  // file ends there; a tab is text already. When text does follow, a mark at a line start
  // vanishes, while one in mid-line ends that line. So "AB\x1a\r\nCD" gives AB, then an empty line
  // from the CR LF, then CD.
  const Case cases[] = {
      {"at the start of a line: removed", "A\r\n\x1a" "B\r\n", {"A", "B"}},
      {"first byte", "\x1a" "A\r\n", {"A"}},
      {"a run of them at a line start", "A\r\n\x1a\x1a\x1a" "B", {"A", "B"}},
      {"mid-line: ends the line", "AB\x1a" "CD\r\nE\r\n", {"AB", "CD", "E"}},
      {"mid-line before a line end", "AB\x1a\r\nCD", {"AB", "", "CD"}},
      {"the last one ends the file", "A\x1a" "B\r\n\x1a" "C\r\n\x1a", {"A", "B", "C"}},
      {"at the end", "A\r\nB\r\n\x1a", {"A", "B"}},
      {"a trailing run", "A\r\nB\r\n\x1a\x1a\x1a", {"A", "B"}},
      {"mid-line at the end", "A\x1a", {"A"}},
      {"then NUL, blank, CR and LF only", nul("A\r\n\x1a" "0 \r\n0\r\r\n\n \x1a" "0"), {"A"}},
      {"mid-line, then blanks only", "AB\x1a    \r\n", {"AB"}},
      {"then line ends, then text", "A\r\n\x1a\r\n\x1a" "B", {"A", "", "B"}},
      {"a tab after it is text", "A\x1a\t", {"A", "\t"}},
      {"text before a long trailing tail", "A\x1a" "B\r\n" + blanks + "\x1a" + blanks, {"A", "B", blanks}},
      {"text after a long run of trailing bytes", "A\x1a" + blanks + "B", {"A", blanks + "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readAll(c.bytes), c.lines);
  }
  // A dry run reads what it wrote by the same rule.
  runDry(paths, testing::hostPathOf(temp.path()));
  TextFile written = openForWriting(paths, "C:\\DRY.TXT");
  // The second line loses its leading mark and reads as B, the third is split into C and D, and
  // the last mark has only its own CR LF behind it, so it ends the file. Four lines written thus
  // read back as four different ones.
  for (const char* line : {"A", "\x1a" "B", "C\x1a" "D", "\x1a"}) writeLine(written, line);
  closeFile(written);
  EXPECT_EQ(linesOf(paths, "C:\\DRY.TXT"), (Lines{"A", "B", "C", "D"}));
}

TEST_F(TextFileTest, AtEndLooksAheadWithoutConsuming) {
  writeBytes(temp / "IN.TXT", "A\r\nB\r\n\x1a");
  // The lower-case name has to find IN.TXT, also on a host that tells cases apart.
  TextFile file = openForReading(paths, "c:\\in.txt");
  EXPECT_FALSE(atEnd(file));
  EXPECT_FALSE(atEnd(file));
  EXPECT_EQ(readLine(file), "A");
  EXPECT_FALSE(atEnd(file));
  EXPECT_EQ(readLine(file), "B");
  // The Ctrl-Z is still unread here: the end follows from the rule for the mark, not from the
  // file's size.
  EXPECT_TRUE(atEnd(file));
  EXPECT_TRUE(atEnd(file));
  EXPECT_THROW(readLine(file), Failure);
}

TEST_F(TextFileTest, WritingCreatesOrEmptiesAndEndsEveryLineInCrLf) {
  writeBytes(temp / "OLD.TXT", "old contents\r\n");
  std::string longLine(5000, '\xc4');
  TextFile file = openForWriting(paths, "C:\\OUT.TXT");
  writeLine(file, "A");
  writeLine(file, "");
  writeLine(file, longLine);
  // The length is given because a literal holding a NUL would otherwise stop at it. The reader
  // would drop the NUL and act on the Ctrl-Z, but the writer filters nothing.
  writeLine(file, std::string("\0\x1a", 2));  // written as given
  closeFile(file);
  EXPECT_EQ(readBytes(temp / "OUT.TXT"), "A\r\n\r\n" + longLine + "\r\n" + std::string("\0\x1a\r\n", 4));
  closeFile(file);  // a closed file stays closed
  EXPECT_FALSE(file.isOpen());
  EXPECT_THROW(writeLine(file, "late"), Failure);

  // Opening by a name in another case must empty the existing OLD.TXT and not create a second file
  // beside it.
  TextFile emptied = openForWriting(paths, "C:\\old.txt");
  closeFile(emptied);
  EXPECT_EQ(readBytes(temp / "OLD.TXT"), "");
  // Windows names are blind to case: there old.txt is OLD.TXT.
#ifndef _WIN32
  EXPECT_FALSE(fs::exists(temp / "old.txt"));
#endif

  // Writing creates a missing file but not a missing folder.
  EXPECT_THROW(openForWriting(paths, "C:\\NODIR\\OUT.TXT"), Failure);
  EXPECT_THROW(openForWriting(paths, "C:\\BAD*.TXT"), Failure);
  // The name is refused before the host sees it; a POSIX host would have accepted the star and
  // created the file.
  EXPECT_FALSE(fs::exists(temp / "BAD*.TXT"));
}

TEST_F(TextFileTest, AppendingStartsAtTheFirstCtrlZInTheLastBlockOrAtTheEnd) {
  struct Case {
    const char* name;
    // No value means that there is no file at all, which differs from an empty one.
    std::optional<std::string> before;
    std::string after;  // with "B" appended
  };
  const std::string x200(200, 'x');
  const std::string x100(100, 'x');
  // Only the last 128 bytes are searched for a mark. Ctrl-Z and 127 y make 128 bytes, so the mark
  // is the first byte searched and everything from it on goes. One more y puts the mark just
  // outside, and the text is added at the end. In the row with three marks the file has 304 bytes
  // and the search starts at offset 176, so the mark at 0 is kept and the file is cut at the one
  // at 201.
  const Case cases[] = {
      {"missing file", std::nullopt, "B\r\n"},
      {"empty file", "", "B\r\n"},
      {"plain end", "A\r\n", "A\r\nB\r\n"},
      {"no line end", "A", "AB\r\n"},
      {"Ctrl-Z at the end", "A\r\n\x1a", "A\r\nB\r\n"},
      {"what follows the Ctrl-Z goes", "A\r\n\x1a" "JUNK\x1a" "MORE", "A\r\nB\r\n"},
      {"Ctrl-Z before the last 128 bytes stays", "\x1a" + x200, "\x1a" + x200 + "B\r\n"},
      {"first Ctrl-Z of the last 128 bytes", "\x1a" + x200 + "\x1a" + x100 + "\x1a" "z",
       "\x1a" + x200 + "B\r\n"},
      {"Ctrl-Z exactly 128 bytes from the end", "\x1a" + std::string(127, 'y'), "B\r\n"},
      {"Ctrl-Z 129 bytes from the end", "\x1a" + std::string(128, 'y'), "\x1a" + std::string(128, 'y') + "B\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one name, so the file of the row before has to go for a missing file to be
    // really missing.
    fs::remove(temp / "LOG.TXT");
    if (c.before) writeBytes(temp / "LOG.TXT", *c.before);
    TextFile file = openForAppending(paths, "C:\\LOG.TXT");
    writeLine(file, "B");
    closeFile(file);
    EXPECT_EQ(readBytes(temp / "LOG.TXT"), c.after);
  }
}

TEST_F(TextFileTest, AppendingAndClosingAtOnceChangesNothing) {
  const std::string marked = "A\r\n\x1a" "tail";
  writeBytes(temp / "MARKED.TXT", marked);
  TextFile file = openForAppending(paths, "C:\\MARKED.TXT");
  // The mark is cut off only once something is written. A flush with nothing pending must leave
  // the Ctrl-Z and the bytes behind it alone.
  flushFile(file);
  closeFile(file);
  EXPECT_EQ(readBytes(temp / "MARKED.TXT"), marked);

  TextFile created = openForAppending(paths, "C:\\NEW.TXT");
  closeFile(created);
  ASSERT_TRUE(fs::exists(temp / "NEW.TXT"));
  // A missing file, by contrast, is created even when nothing is written to it.
  EXPECT_EQ(fs::file_size(temp / "NEW.TXT"), 0u);
}

TEST_F(TextFileTest, ReadOnlyFilesRefuseWritingAppendingAndDeletingEvenForRoot) {
  // The test usually runs as root, for whom the host would allow all of it.
  writeBytes(temp / "RO.TXT", "keep\r\n");
  // No write bit is left for anyone, which is what the layer takes as read-only.
  fs::permissions(temp / "RO.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_THROW(openForWriting(paths, "C:\\RO.TXT"), Failure);
  EXPECT_THROW(openForAppending(paths, "C:\\ro.txt"), Failure);
  EXPECT_THROW(deleteFile(paths, "C:\\RO.TXT"), Failure);
  EXPECT_EQ(readBytes(temp / "RO.TXT"), "keep\r\n");
  // The mark stands in the way of changes only; reading goes on as usual.
  TextFile reading = openForReading(paths, "C:\\RO.TXT");
  EXPECT_EQ(readLine(reading), "keep");
  closeFile(reading);
  EXPECT_EQ(failureOf([](DosPaths& p, const char* d) { openForWriting(p, d); }, "C:\\RO.TXT"),
            "cannot open C:\\RO.TXT: the file is read-only");

  // One write bit is enough to be writable (for root any bit; others need
  // their own).
  writeBytes(temp / "GROUP.TXT", "A\r\n");
#ifdef _WIN32
  // Windows has one mark for every user: the read-only attribute, off here.
  fs::permissions(temp / "GROUP.TXT", fs::perms::owner_read | fs::perms::owner_write);
#else
  // For root the single bit is the group's, which shows that the owner's bit is not the one that
  // decides. Another user needs the owner's bit, or the host itself would refuse the append.
  fs::permissions(temp / "GROUP.TXT",
                  fs::perms::owner_read | (::geteuid() == 0 ? fs::perms::group_write : fs::perms::owner_write));
#endif
  TextFile appending = openForAppending(paths, "C:\\GROUP.TXT");
  writeLine(appending, "B");
  closeFile(appending);
  fs::permissions(temp / "GROUP.TXT", fs::perms::owner_all);
  EXPECT_EQ(readBytes(temp / "GROUP.TXT"), "A\r\nB\r\n");
}

TEST_F(TextFileTest, DirectoriesAndOtherNonFilesAreRefusedEveryWay) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no named pipes (mkfifo)";
#else
  fs::create_directory(temp / "DIR");
  // Nothing is at the pipe's other end, so an attempt to open it could wait without end. It has to
  // be refused by its kind.
  ASSERT_EQ(::mkfifo((temp / "PIPE").c_str(), 0666), 0);
  // The last name is the drive's root, a folder with no name of its own in the DOS path.
  for (const char* dosPath : {"C:\\DIR", "C:\\PIPE", "C:\\"}) {
    SCOPED_TRACE(dosPath);
    EXPECT_THROW(openForReading(paths, dosPath), Failure);
    EXPECT_THROW(openForWriting(paths, dosPath), Failure);
    EXPECT_THROW(openForAppending(paths, dosPath), Failure);
    EXPECT_THROW(openRecords(paths, dosPath), Failure);
    EXPECT_THROW(deleteFile(paths, dosPath), Failure);
  }
  // The host would let an empty folder or a pipe be removed like a file, so it is checked that the
  // refused deletions left both in place.
  EXPECT_TRUE(fs::is_directory(temp / "DIR"));
  EXPECT_TRUE(fs::is_fifo(temp / "PIPE"));
  EXPECT_EQ(failureOf([](DosPaths& p, const char* d) { openForReading(p, d); }, "C:\\DIR"),
            "cannot open C:\\DIR: is a directory");
#endif
}

TEST_F(TextFileTest, FailureMessagesSayWhatAndWhy) {
  // The folder is there so that the missing file itself is the reason; a missing folder is told in
  // other words.
  fs::create_directory(temp / "X");
  EXPECT_EQ(failureOf([](DosPaths& p, const char* d) { openForReading(p, d); }, "C:\\X\\A.LST"),
            "cannot open C:\\X\\A.LST: no such file");
  EXPECT_EQ(failureOf([](DosPaths& p, const char* d) { openForAppending(p, d); }, "Q:\\A.LST"),
            "cannot open Q:\\A.LST: drive Q: is not mapped");
  EXPECT_EQ(failureOf([](DosPaths& p, const char* d) { deleteFile(p, d); }, "C:\\X\\A.LST"),
            "cannot delete C:\\X\\A.LST: no such file");
}

TEST_F(TextFileTest, DeleteRefusesMissingAndOpenFiles) {
  writeBytes(temp / "_1.2", "listing");
  EXPECT_THROW(deleteFile(paths, "C:\\MISSING.TXT"), Failure);
  {
    TextFile reading = openForReading(paths, "C:\\_1.2");
    // The bare name and C:\_1.2 lead to the same host file, so a file opened by one name is known
    // to be open under the other.
    EXPECT_THROW(deleteFile(paths, "_1.2"), Failure);
    TextFile moved = std::move(reading);  // still open, under another name
    EXPECT_THROW(deleteFile(paths, "_1.2"), Failure);
  }
  EXPECT_TRUE(fs::exists(temp / "_1.2"));
  // The end of the block closed the text file through its destructor. From here on only the record
  // file holds _1.2, which shows that record files block a deletion too.
  RecordFile records = openRecords(paths, "_1.2");
  EXPECT_THROW(deleteFile(paths, "_1.2"), Failure);
  closeFile(records);
  deleteFile(paths, "C:\\_1.2");
  EXPECT_FALSE(fs::exists(temp / "_1.2"));
  EXPECT_THROW(deleteFile(paths, "C:\\_1.2"), Failure);
}

TEST_F(TextFileTest, AssigningOverAnOpenFileClosesItAndKeepsThePosition) {
  writeBytes(temp / "A.TXT", "A1\r\nA2\r\n");
  writeBytes(temp / "B.TXT", "B1\r\nB2\r\n");
  TextFile file = openForReading(paths, "A.TXT");
  EXPECT_EQ(readLine(file), "A1");
  // The reading position moves along with the file: A1 was read through the old object, and A2
  // comes next through the new one.
  TextFile other = std::move(file);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(readLine(other), "A2");
  // The assignment has to let go of A.TXT as it takes over B.TXT, or the deletion below would be
  // refused as one of an open file.
  other = openForReading(paths, "B.TXT");
  deleteFile(paths, "A.TXT");  // no longer held open
  EXPECT_EQ(readLine(other), "B1");
}

TEST_F(TextFileTest, WrongWayOfUseFails) {
  writeBytes(temp / "A.TXT", "A\r\n");
  TextFile reading = openForReading(paths, "A.TXT");
  EXPECT_THROW(writeLine(reading, "x"), Failure);
  // A file is open for one direction only. Even atEnd is refused while writing, since it needs to
  // look ahead in the input.
  TextFile writing = openForWriting(paths, "B.TXT");
  EXPECT_THROW(readLine(writing), Failure);
  EXPECT_THROW(atEnd(writing), Failure);
  TextFile never;
  EXPECT_THROW(readLine(never), Failure);
  EXPECT_THROW(flushFile(never), Failure);
  // Closing is the one call that a file never opened accepts, just as a file already closed does.
  closeFile(never);
  EXPECT_EQ(readBytes(temp / "A.TXT"), "A\r\n");
}

// The host refuses to let the file grow past a limit: the failure must come
// back as a Failure from the write, flush or close, never pass silently.
#ifdef _WIN32
// Windows has no limit on a file's size: the disk is full from the first
// write on instead, while the object lives.
class FileSizeLimit {
 public:
  // Keeps the present disk before wrapping it in one that fails from the first write on. The paths
  // are held by reference, so they must outlive this object.
  explicit FileSizeLimit(DosPaths& paths) : paths_(paths), saved_(paths.disk()) {
    paths.setDisk(testing::failingDisk(saved_, testing::DiskCall::write, 1, HostError{HostErrorKind::noSpace}));
  }
  ~FileSizeLimit() { paths_.setDisk(saved_); }
  // A copy would put the saved disk back a second time, perhaps over one set in between.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  DosPaths& paths_;
  Disk saved_;
};
const std::string fullDiskReason = "disk full";
#else
class FileSizeLimit {
 public:
  // The limit holds for the whole process. Only the soft limit is lowered, so that an ordinary
  // user may raise it again afterwards.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Growing past the limit sends SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error that the file layer can report.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};
// A size limit gives a different host error than a full disk, so the expected reason depends on
// the platform while the tests are shared.
const std::string fullDiskReason = "file too large";
#endif

TEST_F(TextFileTest, WriteErrorsSurfaceAtCloseAndFlush) {
  std::string line(50, 'x');
  {
    // Opened before the limit begins, so that opening is not what fails. The limit, declared
    // later, is destroyed first, and the file's destructor runs without it.
    TextFile file = openForWriting(paths, "BIG.TXT");
#ifdef _WIN32
    FileSizeLimit limit(paths);
#else
    FileSizeLimit limit(1000);
#endif
    // These are 5200 bytes against a limit of 1000, yet no write here may throw: the lines wait in
    // a buffer and the error comes out at the close.
    for (int i = 0; i < 100; ++i) writeLine(file, line);
    try {
      closeFile(file);
      ADD_FAILURE() << "closeFile reported nothing";
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), "cannot write BIG.TXT: " + fullDiskReason);
    }
    // A failed close still closes, so the error is told once and the file is not left half open.
    EXPECT_FALSE(file.isOpen());
  }
  {
    TextFile file = openForAppending(paths, "BIG.TXT");
#ifdef _WIN32
    FileSizeLimit limit(paths);
#else
    // One line is just 52 bytes, so this step relies on what the failed close above left in
    // BIG.TXT: the append starts near the limit and goes past it.
    FileSizeLimit limit(1000);
#endif
    writeLine(file, line);
    EXPECT_THROW(flushFile(file), Failure);
  }
  {
    TextFile file = openForWriting(paths, "BIG.TXT");
#ifdef _WIN32
    FileSizeLimit limit(paths);
#else
    FileSizeLimit limit(1000);
#endif
    // About 5.2 million bytes are too many to wait in a buffer of ordinary size, so the failure
    // may come from a write in the middle or from the close. Either one passes.
    EXPECT_THROW(
        {
          for (int i = 0; i < 100000; ++i) writeLine(file, line);
          closeFile(file);
        },
        Failure);
  }
}

// What the lists' problems are told apart by: the kind of a failure, and
// its reason without the verb and the file's name.
TEST_F(TextFileTest, FailuresTellTheirKindAndTheirReasonApartFromTheName) {
  using Kind = Failure::Kind;
#ifdef _WIN32
  // No named pipes, and no write bit of another user, on Windows.
  const bool root = true;
#else
  const bool root = ::geteuid() == 0;
#endif
  fs::create_directory(temp / "DIR");
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((temp / "PIPE").c_str(), 0666), 0);
#endif
  writeBytes(temp / "RO.TXT", "keep\r\n");
  fs::permissions(temp / "RO.TXT", fs::perms::owner_read);
  writeBytes(temp / "THEIRS.TXT", "keep\r\n");
  // There is a write bit, so the file is not read-only, but it is the group's. POSIX judges an
  // owner by the owner's bits alone, so the host refuses this user, and the failure is of the kind
  // denied.
  fs::permissions(temp / "THEIRS.TXT", fs::perms::owner_read | fs::perms::group_write);
  writeBytes(temp / "BIG.TXT", "");
  struct Case {
    const char* what;
    // Holds lambdas that capture the fixture, which the plain function pointer of failureOf
    // cannot.
    std::function<void()> step;
    Kind kind;
    std::string reason;
  } cases[] = {
      {"a missing file", [&] { openForReading(paths, "C:\\A.LST"); }, Kind::notFound, "no such file"},
      {"a missing folder", [&] { openForAppending(paths, "C:\\NONE\\A.LST"); }, Kind::notFound,
       "no such directory \"NONE\""},
      {"an unmapped drive", [&] { openForAppending(paths, "Q:\\A.LST"); }, Kind::notFound, "drive Q: is not mapped"},
      {"a folder", [&] { openForReading(paths, "C:\\DIR"); }, Kind::notAFile, "is a directory"},
#ifndef _WIN32
      {"a pipe", [&] { openForAppending(paths, "C:\\PIPE"); }, Kind::notAFile, "is not a regular file"},
#endif
      // Known to the directory cache by now, opened at once: the host's
      // refusal of a user is told as read-only all the same.
      {"a read-only file", [&] { openForAppending(paths, "C:\\RO.TXT"); }, Kind::readOnly, "the file is read-only"},
      {"a replacement of a read-only file", [&] { openReplacement(paths, "C:\\RO.TXT"); }, Kind::readOnly,
       "the file is read-only"},
      {"a full disk",
       [&] {
         TextFile file = openForWriting(paths, "C:\\BIG.TXT");
#ifdef _WIN32
         FileSizeLimit limit(paths);
#else
         FileSizeLimit limit(10);
#endif
         // With its line end this is 52 bytes. Depending on the host the error comes at this call
         // or at the close, and both lie inside the step.
         writeLine(file, std::string(50, 'x'));
         closeFile(file);
       },
       Kind::other, fullDiskReason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.step();
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind, c.kind);
      EXPECT_EQ(failure.reason, c.reason);
      // The message must end in the reason, so that a caller can show the reason alone without
      // losing what went wrong.
      EXPECT_TRUE(std::string(failure.what()).ends_with(": " + c.reason)) << failure.what();
    }
  }
  if (root) return;  // root may write what its write bit allows another user
  try {
    openForAppending(paths, "C:\\THEIRS.TXT");
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind, Kind::denied);
    EXPECT_EQ(failure.reason, "access denied");
  }
}

// Asks the host directly and not the directory cache, so a leftover temporary file shows up.
// Sorted because the iterator gives no fixed order.
std::vector<std::string> hostNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(testing::hostPathOf(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(TextFileTest, ReplacementSwapsInTheNewFileKeepingModeOwnerAndGroup) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX mode bits and owners (chmod 0640, chown): none on Windows";
#else
  writeBytes(temp / "LIST.LST", "old\r\n");
  ::chmod((temp / "LIST.LST").c_str(), 0640);
  const bool root = ::geteuid() == 0;
  if (root) {
    // Only root may give a file away, so the owner is checked in a root run alone. The ids need no
    // entry in the user database.
    ASSERT_EQ(::chown((temp / "LIST.LST").c_str(), 1234, 5678), 0);
  }

  TextFile file = openReplacement(paths, "C:\\list.lst");
  writeLine(file, "new");
  // While it is written the old file is whole and the new one is invisible
  // to DOS programs, and the list counts as open.
  EXPECT_EQ(readBytes(temp / "LIST.LST"), "old\r\n");
  std::vector<std::string> during = hostNames(temp.path());
  // The old list and the file that takes the new text. Both lie in one folder, where a rename can
  // swap them in one step.
  ASSERT_EQ(during.size(), 2u);
  for (const std::string& name : during) {
    if (name != "LIST.LST") {
      EXPECT_FALSE(isShortName(name)) << name;
    }
  }
  EXPECT_THROW(deleteFile(paths, "C:\\LIST.LST"), Failure);
  commitReplacement(file);

  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(readBytes(temp / "LIST.LST"), "new\r\n");
  EXPECT_EQ(hostNames(temp.path()), std::vector<std::string>{"LIST.LST"});
  // The cache has to agree with the host: the temporary name must not linger in it after the
  // rename.
  EXPECT_EQ(paths.namesIn(temp.path()).all(), std::vector<std::string>{"LIST.LST"});
  struct stat status;
  ASSERT_EQ(::stat((temp / "LIST.LST").c_str(), &status), 0);
  // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. A
  // rename brings in the new file's own mode and owner, so these must have been copied from the
  // old one.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(status.st_uid, 1234u);
    EXPECT_EQ(status.st_gid, 5678u);
  }
  deleteFile(paths, "C:\\LIST.LST");  // no longer open
#endif
}

TEST_F(TextFileTest, ReplacementThroughALinkReplacesTheLinksTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "std::filesystem makes no symbolic links on Windows (not_supported)";
#else
  fs::create_directory(temp / "REAL");
  writeBytes(temp / "REAL/LIST.LST", "old\r\n");
  fs::create_symlink(temp / "REAL/LIST.LST", temp / "LINK.LST");
  // The link is followed first, and the new text is prepared and swapped in beside the real file
  // in REAL.
  TextFile file = openReplacement(paths, "LINK.LST");
  writeLine(file, "new");
  closeFile(file);  // closing commits
  // A rename onto the link's own name would have turned it into a plain file and left the target
  // old.
  EXPECT_TRUE(fs::is_symlink(temp / "LINK.LST"));
  EXPECT_EQ(readBytes(temp / "REAL/LIST.LST"), "new\r\n");
  EXPECT_EQ(hostNames(temp / "REAL"), std::vector<std::string>{"LIST.LST"});
#endif
}

TEST_F(TextFileTest, FailedOrAbandonedReplacementLeavesTheOldFileWhole) {
  const std::string old = "old line\r\n";
  writeBytes(temp / "LIST.LST", old);
  {
    TextFile file = openReplacement(paths, "LIST.LST");
    writeLine(file, "new");
    discardReplacement(file);
    EXPECT_FALSE(file.isOpen());
    discardReplacement(file);  // nothing left to do
  }
  {
    // Leaving the scope counts as a discard, although closeFile would have committed. An exception
    // between opening and commit therefore keeps the old list.
    TextFile file = openReplacement(paths, "LIST.LST");
    writeLine(file, "new");
  }  // neither committed nor discarded
  {
    TextFile file = openReplacement(paths, "LIST.LST");
#ifdef _WIN32
    FileSizeLimit limit(paths);
#else
    FileSizeLimit limit(100);
#endif
    // That is 520 bytes against a limit of 100. The error comes out at the commit, before the
    // rename, so the old file is never touched.
    for (int i = 0; i < 10; ++i) writeLine(file, std::string(50, 'x'));
    EXPECT_THROW(commitReplacement(file), Failure);
    EXPECT_FALSE(file.isOpen());
    discardReplacement(file);  // what the list writer does next
  }
  EXPECT_EQ(readBytes(temp / "LIST.LST"), old);
  // None of the three attempts may leave its temporary file behind.
  EXPECT_EQ(hostNames(temp.path()), std::vector<std::string>{"LIST.LST"});
  deleteFile(paths, "LIST.LST");  // nothing holds it open
}

// The last look at the file comes after the flush, in the moment before the
// rename: a change made then leaves the file as it was changed, in a real
// run and in a dry run alike.
TEST_F(TextFileTest, ReplacementOfAFileChangedBeforeTheRenameIsLeftUndone) {
  for (bool dryRun : {false, true}) {
    SCOPED_TRACE(dryRun ? "dry run" : "real run");
    for (bool change : {false, true}) {
      SCOPED_TRACE(change ? "changed" : "unchanged");
      // Each round gets its own DosPaths, since the dry run and the acting disk set below stay in
      // it for good.
      DosPaths dos{{{'C', testing::hostPathOf(temp.path())}}, testing::hostPathOf(temp.path())};
      std::shared_ptr<DryRunFiles> files = dryRun ? runDry(dos, testing::hostPathOf(temp.path())) : nullptr;
      writeBytes(temp / "LIST.LST", "old\r\n");
      // Taken before the list is opened, as a program would after reading it. The commit compares
      // the file with this stamp to notice a change made meanwhile.
      std::optional<FileStamp> read = fileStamp(dos.disk(), testing::hostPathOf(temp / "LIST.LST"));
      std::string flushed;
      TextFile file = openReplacement(dos, "LIST.LST");
      writeLine(file, "new");
      // The first look at the file once its new text is written is the last.
      dos.setDisk(testing::actingDisk(dos.disk(), testing::DiskCall::status, 1, [&] {
        // In a real run the new text must be in the temporary file by this moment. A dry run has
        // no such file on the host, so flushed stays empty.
        if (!dryRun) flushed = readBytes(temp / ".LIST.LST.ordeline");
        // Written past the file layer, as another program would do it. The list grows from 5 to 12
        // bytes, so it no longer matches the stamp.
        if (change) std::ofstream(temp / "LIST.LST", std::ios::binary | std::ios::app) << "added\r\n";
      }, "LIST.LST"));
      EXPECT_EQ(commitReplacement(file, read), change ? Replacement::fileChanged : Replacement::made);
      EXPECT_FALSE(file.isOpen());
      EXPECT_EQ(flushed, dryRun ? "" : "new\r\n");
      // A changed list keeps the added line in both kinds of run. Unchanged, it gets the new text
      // in a real run and stays old on the host in a dry run, where the new text is in memory
      // only.
      EXPECT_EQ(readBytes(temp / "LIST.LST"), change ? "old\r\nadded\r\n" : dryRun ? "old\r\n" : "new\r\n");
      EXPECT_EQ(writtenInDryRun(files.get(), dos, "LIST.LST"),
                dryRun && !change ? std::optional<std::string>("new\r\n") : std::nullopt);
      EXPECT_EQ(hostNames(temp.path()), std::vector<std::string>{"LIST.LST"});
      // A commit that was left undone must also give up its hold on the list, or the list could
      // not be deleted later.
      EXPECT_FALSE(dos.isOpen(testing::hostPathOf(temp / "LIST.LST")));
    }
  }
}

TEST_F(TextFileTest, ReplacementRefusesWhatWritingRefusesAndCreatesWhatIsMissing) {
  writeBytes(temp / "RO.LST", "keep\r\n");
  fs::create_directory(temp / "DIR");
  // On POSIX a rename needs write permission on the folder alone, so the host would let a
  // read-only file be replaced. The layer has to check the mark itself.
  testing::makeReadOnly(temp / "RO.LST");
  EXPECT_THROW(openReplacement(paths, "RO.LST"), Failure);
  EXPECT_THROW(openReplacement(paths, "DIR"), Failure);
  EXPECT_THROW(openReplacement(paths, "NODIR\\X.LST"), Failure);
  EXPECT_THROW(openReplacement(paths, "Q:\\X.LST"), Failure);
  EXPECT_EQ(readBytes(temp / "RO.LST"), "keep\r\n");

  TextFile file = openReplacement(paths, "NEW.LST");
  writeLine(file, "A");
  commitReplacement(file);
  EXPECT_EQ(readBytes(temp / "NEW.LST"), "A\r\n");
  // The cache must have learned of the new file, and finds it by a name in another case.
  EXPECT_EQ(paths.findExisting("new.lst"), temp / "NEW.LST");
  EXPECT_EQ(hostNames(temp.path()), (std::vector<std::string>{"DIR", "NEW.LST", "RO.LST"}));
}

TEST_F(TextFileTest, RecordReadsFillShortReadsWithZerosAndSetTheEnd) {
  writeBytes(temp / "EMPTY.DAT", "");
  writeBytes(temp / "FORUMS.DAT", "0123456789");
  RecordFile empty = openRecords(paths, "EMPTY.DAT");
  // For records the end is an indicator set by the last read and not a look ahead as in text
  // files. Even an empty file is not at its end until a read falls short.
  EXPECT_FALSE(atEnd(empty));
  EXPECT_EQ(readRecord(empty, 0, 31), std::string(31, '\0'));
  EXPECT_TRUE(atEnd(empty));
  closeFile(empty);
  EXPECT_FALSE(empty.isOpen());

  RecordFile file = openRecords(paths, "c:\\forums.dat");
  struct Step {
    std::uint64_t offset;
    std::size_t size;
    std::string bytes;
    bool ended;
  };
  // The steps run in order on one file of 10 bytes, because the indicator carries over. Reading 4
  // bytes at 8 finds two and adds two zeros. Reading none at 3 counts as complete and clears the
  // end set before it. UINT64_MAX plus 2 wraps round to 1, so a bounds check by plain addition
  // would take that read for one inside the file.
  const Step steps[] = {
      {2, 4, "2345", false},
      {8, 4, std::string("89\0\0", 4), true},
      {0, 10, "0123456789", false},  // a complete read clears the indicator
      {10, 1, std::string(1, '\0'), true},
      {3, 0, "", false},
      {1000, 3, std::string(3, '\0'), true},
      {UINT64_MAX, 2, std::string(2, '\0'), true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.offset);
    EXPECT_EQ(readRecord(file, step.offset, step.size), step.bytes);
    EXPECT_EQ(atEnd(file), step.ended);
  }
  closeFile(file);
  EXPECT_THROW(readRecord(file, 0, 1), Failure);
  EXPECT_THROW(openRecords(paths, "MISSING.DAT"), Failure);
}

// What a dry run's file layer leaves of the folder: names, bytes, modes and
// modification times, the folder's own too.
std::string folderFacts(const fs::path& folder) {
  std::vector<std::string> facts;
#ifdef _WIN32
  // No lstat on Windows: the kind and permissions std::filesystem sees (the
  // read-only attribute among them) and the write time.
  auto add = [&](const fs::path& path) {
    fs::file_status status = fs::symlink_status(path);
    std::string fact = testing::hostPathOf(path) + " " + std::to_string(static_cast<int>(status.type())) + " " +
                       std::to_string(static_cast<unsigned>(status.permissions())) + " " +
                       std::to_string(fs::last_write_time(path).time_since_epoch().count());
    if (status.type() == fs::file_type::regular) fact += " " + readBytes(path);
    facts.push_back(fact);
  };
#else
  // lstat describes a link itself and not its target. Access times are left out, because merely
  // reading a file may change them.
  auto add = [&](const fs::path& path) {
    struct stat status;
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    // The nanoseconds are kept so that rewriting a file with the same bytes would show as well.
    std::string fact = testing::hostPathOf(path) + " " + std::to_string(status.st_mode) + " " +
                       std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
    // Only regular files are read; reading a pipe could wait without end.
    if (S_ISREG(status.st_mode)) fact += " " + readBytes(path);
    facts.push_back(fact);
  };
#endif
  // The folder's own time changes when an entry is added, renamed or removed, so even a temporary
  // file made and deleted again leaves a trace.
  add(folder);
  for (const auto& item : fs::recursive_directory_iterator(folder)) add(item.path());
  std::sort(facts.begin(), facts.end());
  std::string all;
  for (const std::string& fact : facts) all += fact + "\n";
  return all;
}

TEST_F(TextFileTest, DryRunChangesNothingAndReadsBackWhatItWrote) {
  writeBytes(temp / "OLD.TXT", "old\r\n\x1A");
  writeBytes(temp / "LIST.TXT", "a\r\n");
  // Has the name a real replacement of LIST.TXT gives to its new file. The dry run must neither
  // overwrite it nor clear it away.
  writeBytes(temp / ".LIST.TXT.ordeline", "a killed rewrite's leftover");
  writeBytes(temp / "RO.TXT", "keep\r\n");
  fs::permissions(temp / "RO.TXT", fs::perms::owner_read);
  fs::create_directory(temp / "SUB");
  // Taken once the host files are complete and before the dry run begins, so any difference at the
  // end comes from the file layer.
  std::string before = folderFacts(temp.path());
  std::shared_ptr<DryRunFiles> files = runDry(paths, testing::hostPathOf(temp.path()));

  TextFile created = openForWriting(paths, "C:\\SUB\\NEW.TXT");
  writeLine(created, "one");
  closeFile(created);
  EXPECT_EQ(linesOf(paths, "C:\\SUB\\NEW.TXT"), Lines({"one"}));
  EXPECT_EQ(writtenInDryRun(files.get(), paths, "C:\\SUB\\NEW.TXT"), "one\r\n");

  // Appending starts at the end-of-file mark, as on the host.
  TextFile appended = openForAppending(paths, "C:\\OLD.TXT");
  // OLD.TXT ends in a Ctrl-Z. The new line takes its place in memory, and reading gives old and
  // two.
  writeLine(appended, "two");
  closeFile(appended);
  EXPECT_EQ(linesOf(paths, "C:\\OLD.TXT"), Lines({"old", "two"}));
  TextFile untouched = openForAppending(paths, "C:\\MISSING.TXT");  // created empty
  closeFile(untouched);
  EXPECT_EQ(linesOf(paths, "C:\\MISSING.TXT"), Lines());

  deleteFile(paths, "C:\\OLD.TXT");
  // The host still has OLD.TXT. The dry run has to remember the deletion and hide the file from
  // later calls.
  EXPECT_THROW(openForReading(paths, "C:\\OLD.TXT"), Failure);
  EXPECT_THROW(deleteFile(paths, "C:\\OLD.TXT"), Failure);
  // This file was never on the host, so only the record in memory has to go.
  deleteFile(paths, "C:\\MISSING.TXT");
  EXPECT_THROW(openForReading(paths, "C:\\MISSING.TXT"), Failure);

  TextFile replaced = openReplacement(paths, "C:\\LIST.TXT");
  writeLine(replaced, "b");
  commitReplacement(replaced);
  TextFile abandoned = openReplacement(paths, "C:\\LIST.TXT");
  writeLine(abandoned, "c");
  discardReplacement(abandoned);
  // The committed b stays, and the discarded c leaves no trace even in memory.
  EXPECT_EQ(linesOf(paths, "C:\\LIST.TXT"), Lines({"b"}));

  // What a real run would be refused, a dry run is refused too.
  EXPECT_THROW(openForWriting(paths, "C:\\RO.TXT"), Failure);
  EXPECT_THROW(openForAppending(paths, "C:\\RO.TXT"), Failure);
  EXPECT_THROW(openReplacement(paths, "C:\\RO.TXT"), Failure);
  EXPECT_THROW(deleteFile(paths, "C:\\RO.TXT"), Failure);
  EXPECT_THROW(openForWriting(paths, "C:\\NODIR\\X.TXT"), Failure);
  EXPECT_THROW(openForAppending(paths, "C:\\SUB"), Failure);
  EXPECT_THROW(deleteFile(paths, "C:\\NONE.TXT"), Failure);
  // Opening for writing empties the file in memory, and the hold it takes blocks a deletion just
  // as in a real run.
  TextFile open = openForWriting(paths, "C:\\SUB\\NEW.TXT");
  EXPECT_THROW(deleteFile(paths, "C:\\SUB\\NEW.TXT"), Failure);
  closeFile(open);

  EXPECT_EQ(folderFacts(temp.path()), before);
}

TEST_F(TextFileTest, DryRunIsRefusedWhereTheHostWouldRefuse) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder closed to writing by its mode bits: Windows folders have no write bit";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  fs::create_directory(temp / "LOCKED");
  writeBytes(temp / "LOCKED" / "IN.TXT", "x\r\n");
  // The folder can still be listed and entered, but no entry can be created, renamed or removed.
  // IN.TXT itself stays writable, so the refusals below come from the folder.
  fs::permissions(temp / "LOCKED", fs::perms::owner_read | fs::perms::owner_exec);
  runDry(paths, temp.path());
  // The dry run would change nothing here anyway, but it has to ask whether the host would allow
  // the change, or it would promise what a real run cannot do.
  EXPECT_THROW(openForWriting(paths, "C:\\LOCKED\\NEW.TXT"), Failure);
  EXPECT_THROW(deleteFile(paths, "C:\\LOCKED\\IN.TXT"), Failure);
  EXPECT_THROW(openReplacement(paths, "C:\\LOCKED\\IN.TXT"), Failure);
  // Write permission is given back because the folder's contents could not be removed without it.
  fs::permissions(temp / "LOCKED", fs::perms::owner_all);
#endif
}

}  // namespace
}  // namespace ordeline
