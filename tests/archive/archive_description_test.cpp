// An archive's own description: which member gives it, its text rules, and
// the archives that give none. Every archive is made here by the writer.

#include "archive/archive_description.h"
#include "archive/seven_zip_header.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/archive_maker.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

using testing::ArchiveMember;
using testing::ArchiveKind;
using testing::makeArchive;
using Lines = std::vector<std::string>;
using Kind = ArchiveMember::Kind;

const ArchiveKind storedZip{"zip", "zip:compression=store", ""};
const ArchiveKind deflatedZip{"zip", "zip:compression=deflate", ""};
const ArchiveKind sevenZip{"7zip", "7zip:compression=lzma2", ""};

// A description as uploads carry it: empty lines around, a tab, blanks at
// the ends of lines, an inner empty line, a '|' line, CR LF and a Ctrl-Z.
const std::string typicalDiz = "\r\n  SUPER GAME v1.0  \r\n\tA game of skill\r\n\r\n| (c) 1994 Author \r\n\r\n\x1A";
const Lines typicalLines = {"SUPER GAME v1.0", "A game of skill", "", "| (c) 1994 Author"};

ArchiveMember file(std::string name, std::string data) { return {std::move(name), std::move(data), Kind::file}; }

// The bytes with the first `piece` replaced by `replacement` (same length).
std::string patched(std::string bytes, std::string_view piece, std::string_view replacement) {
  std::size_t at = bytes.find(piece);
  if (at == std::string::npos) throw std::runtime_error("piece not in archive");
  return bytes.replace(at, piece.size(), replacement);
}

// A stored ZIP whose one member's method is set to 1 ("shrunk"), which the
// reader does not unpack.
std::string shrunkZip() {
  std::string bytes = makeArchive(storedZip, {file("FILE_ID.DIZ", "shrunk text\r\n")});
  for (std::string_view signature : {std::string_view("PK\x03\x04", 4), std::string_view("PK\x01\x02", 4)}) {
    std::size_t at = bytes.find(signature);
    std::size_t method = at + (signature[2] == '\x03' ? 8 : 10);
    if (at == std::string::npos || bytes[method] != 0) throw std::runtime_error("no stored member header");
    bytes[method] = 1;
  }
  return bytes;
}

// A Disk whose one file, at "/UPLOAD", holds `bytes`, and that fails a
// read when `failReads` is set: no host file lies behind it, so whatever the
// archive reader gets it gets through the Disk.
Disk diskHolding(const std::string& bytes, bool failReads = false) {
  Disk disk = hostDisk();
  constexpr int handle = 1000;
  disk.openForReading = [](const HostPath& path) {
    return path == "/UPLOAD" ? Opened{File{handle}, {}} : Opened{File{}, HostError{HostErrorKind::missing}};
  };
  disk.statusOfOpen = [&bytes](File) {
    FileStatus status;
    status.type = EntryType::regular;
    status.size = static_cast<std::int64_t>(bytes.size());
    return StatusAnswer{status, {}};
  };
  disk.readAt = [&bytes, failReads](File, std::int64_t offset, char* into, std::size_t size) {
    if (failReads) return ReadAnswer{0, HostError{HostErrorKind::inputOutput}};
    std::size_t at = std::min(bytes.size(), static_cast<std::size_t>(offset));
    std::size_t count = std::min(size, bytes.size() - at);
    std::copy_n(bytes.data() + at, count, into);
    return ReadAnswer{count, {}};
  };
  disk.read = [](File, char*, std::size_t) { return ReadAnswer{0, HostError{HostErrorKind::unsupported}}; };
  disk.close = [](File) { return HostError{}; };
  return disk;
}

Lines numbered(int count) {
  Lines lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

std::string joined(const Lines& lines, std::string_view end) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(end);
  return text;
}

TEST(ArchiveDescription, MemberAndTextOfEachArchive) {
  const std::string readme(3000, 'r');
  const std::string bigDiz = "FIRST\r\n" + std::string(20000, 'B') + "\r\nLAST\r\n";
  Lines hundredAndTwenty = numbered(120);
  Lines emptyAtHundred = numbered(98);
  emptyAtHundred.insert(emptyAtHundred.end(), {"", "", "line 101"});
  std::string damaged = patched(makeArchive(storedZip, {file("FILE_ID.DIZ", "GOOD TEXT\r\n")}), "GOOD", "GOOF");
  std::string wholeZip = makeArchive(deflatedZip, {file("README.TXT", readme), file("FILE_ID.DIZ", typicalDiz)});
  std::string whole7z = makeArchive(sevenZip, {file("README.TXT", readme), file("FILE_ID.DIZ", typicalDiz)});

  struct Case {
    const char* what;
    std::string archive;
    Lines lines;
  } cases[] = {
      {"ZIP, stored", makeArchive(storedZip, {file("README.TXT", readme), file("FILE_ID.DIZ", typicalDiz)}),
       typicalLines},
      {"ZIP, deflated", wholeZip, typicalLines},
      {"7-Zip, solid, after another member", whole7z, typicalLines},
      {"7-Zip, the description first", makeArchive(sevenZip, {file("FILE_ID.DIZ", "FIRST IN 7Z"), file("A", readme)}),
       {"FIRST IN 7Z"}},
      {"name in any case, after ./", makeArchive(deflatedZip, {file("GAME.EXE", readme), file("./file_id.Diz", "lower")}),
       {"lower"}},
      {"DESC.SDI alone", makeArchive(deflatedZip, {file("GAME.EXE", readme), file("desc.sdi", "OLD STYLE\nTWO")}),
       {"OLD STYLE", "TWO"}},
      {"FILE_ID.DIZ wins over an earlier DESC.SDI",
       makeArchive(deflatedZip, {file("DESC.SDI", "sdi"), file("FILE_ID.DIZ", "diz")}), {"diz"}},
      {"the first FILE_ID.DIZ counts", makeArchive(storedZip, {file("FILE_ID.DIZ", "one"), file("FILE_ID.DIZ", "two")}),
       {"one"}},
      {"a nested FILE_ID.DIZ is not the archive's",
       makeArchive(deflatedZip, {file("DOCS/FILE_ID.DIZ", "nested"), file("DOCS\\FILE_ID.DIZ", "nested too"),
                                 file("./DOCS/FILE_ID.DIZ", "nested three")}),
       {}},
      {"a nested FILE_ID.DIZ beside a DESC.SDI at the top",
       makeArchive(sevenZip, {file("SRC/FILE_ID.DIZ", "nested"), file("DESC.SDI", "top level")}), {"top level"}},
      {"LF line ends", makeArchive(storedZip, {file("FILE_ID.DIZ", "one\ntwo\n\nfour\n")}), {"one", "two", "", "four"}},
      {"CR line ends", makeArchive(storedZip, {file("FILE_ID.DIZ", "one\rtwo\r\rfour\r")}), {"one", "two", "", "four"}},
      {"Ctrl-Z mid-text", makeArchive(deflatedZip, {file("FILE_ID.DIZ", "ONE\r\nTWO\x1AHIDDEN\r\nTHREE\r\n")}),
       {"ONE", "TWO"}},
      {"control bytes and code page 437 art",
       makeArchive(storedZip, {file("FILE_ID.DIZ", std::string("\x01\xDB\xDB\x07 art \xB0\0\x1B[5m\n", 16))}),
       {"\xDB\xDB  art \xB0  [5m"}},
      {"more than 100 lines: the first 100", makeArchive(deflatedZip, {file("FILE_ID.DIZ", joined(hundredAndTwenty, "\r\n"))}),
       numbered(100)},
      {"lines 99 and 100 empty are cut again",
       makeArchive(deflatedZip, {file("FILE_ID.DIZ", "\r\n\r\n" + joined(emptyAtHundred, "\r\n"))}), numbered(98)},
      {"a member past 16 KiB: its first 16 KiB", makeArchive(deflatedZip, {file("FILE_ID.DIZ", bigDiz)}),
       {"FIRST", std::string(16 * 1024 - 7, 'B')}},
      {"blanks and control bytes only", makeArchive(storedZip, {file("FILE_ID.DIZ", " \t\r\n\x01\x02 \r\n")}), {}},
      {"an empty member", makeArchive(storedZip, {file("FILE_ID.DIZ", ""), file("DESC.SDI", "not this")}), {}},
      {"a damaged member (its check fails)", damaged, {}},
      {"a damaged ZIP, cut short", wholeZip.substr(0, wholeZip.size() / 2), {}},
      {"a damaged 7-Zip, cut short", whole7z.substr(0, whole7z.size() - 40), {}},
      {"an encrypted member", makeArchive({"zip", "zip:encryption=zipcrypt", "secret"}, {file("FILE_ID.DIZ", "secret")}),
       {}},
      {"an AES-encrypted member", makeArchive({"zip", "zip:encryption=aes256", "secret"}, {file("FILE_ID.DIZ", "aes")}),
       {}},
      {"an unsupported method", shrunkZip(), {}},
      {"a link named FILE_ID.DIZ",
       makeArchive(storedZip, {{"FILE_ID.DIZ", "README.TXT", Kind::symlink}, file("DESC.SDI", "not this")}), {}},
      {"a directory named FILE_ID.DIZ",
       makeArchive(storedZip, {{"FILE_ID.DIZ", "", Kind::directory}, file("DESC.SDI", "not this")}), {}},
      {"no description member", makeArchive(deflatedZip, {file("README.TXT", readme)}), {}},
      {"an empty archive", makeArchive(storedZip, {}), {}},
      {"a text file is no archive", "FILE_ID.DIZ\r\nThis is plain text, not an archive.\r\n", {}},
      {"no bytes at all", "", {}},
      {"ZIP, a stored member of many blocks first",
       makeArchive(storedZip, {file("GAME.DAT", std::string(300 * 1024, 'g')), file("FILE_ID.DIZ", "AFTER BLOCKS")}),
       {"AFTER BLOCKS"}},
      {"7-Zip, many blocks of data first",
       makeArchive(sevenZip, {file("GAME.DAT", std::string(300 * 1024, 'g')), file("FILE_ID.DIZ", "AFTER BLOCKS")}),
       {"AFTER BLOCKS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(archiveDescriptionOf(c.archive), c.lines);
    // The same archive as a file read through the Disk.
    Disk disk = diskHolding(c.archive);
    EXPECT_EQ(archiveDescription(disk, "/UPLOAD"), c.lines);
    Disk failing = diskHolding(c.archive, true);
    EXPECT_EQ(archiveDescription(failing, "/UPLOAD"), Lines{});
  }
}

TEST(ArchiveDescription, TextRules) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"\r\n\n\r", {}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},          // LF then CR: two line ends
      {"a\r\r\nb", {"a", "", "b"}},        // CR then CR LF
      {"  a  \t", {"a"}},
      {"\x1A" "after", {}},
      {"a\x7F\xFF", {"a\x7F\xFF"}},        // only bytes below 0x20 become blanks
      {std::string("a\0b", 3), {"a b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(descriptionLines(c.text), c.lines);
  }
}

// Headers: at most 10,000 read. The description as the 10,000th member is
// taken, as the 10,001st it is not.
TEST(ArchiveDescription, HeaderBudget) {
  for (std::size_t fillers : {archiveHeaderBudget - 1, archiveHeaderBudget}) {
    SCOPED_TRACE(fillers);
    std::vector<ArchiveMember> members;
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
    for (std::size_t i = 0; i < fillers; ++i) members.push_back(file("F" + std::to_string(i), ""));
#pragma GCC diagnostic pop
    members.push_back(file("FILE_ID.DIZ", "far down"));
    Lines expected = fillers < archiveHeaderBudget ? Lines{"far down"} : Lines{};
    EXPECT_EQ(archiveDescriptionOf(makeArchive(storedZip, members)), expected);
  }
}

// Decompressed bytes: at most 2 MiB in all. A solid archive must unpack
// its packed header and the members before the description, which count; a
// ZIP passes over them by their offsets, which costs nothing.
TEST(ArchiveDescription, DataBudget) {
  const std::string diz = "WITHIN BUDGET\r\n";
  auto withBefore = [&diz](const ArchiveKind& kind, std::size_t before) {
    return makeArchive(kind, {file("BIG.DAT", std::string(before, '\0')), file("FILE_ID.DIZ", diz)});
  };
  // The packed header's size, from an archive whose member's size takes
  // as many bytes to write as the ones below.
  const std::uint64_t header = packedHeaderSize(withBefore(sevenZip, archiveDataBudget - 4096)).value_or(0);
  ASSERT_GT(header, 0u);
  const std::size_t fits = archiveDataBudget - diz.size() - header;
  struct Case {
    const char* what;
    ArchiveKind kind;
    std::size_t before;
    Lines lines;
  } cases[] = {
      {"7-Zip, just within", sevenZip, fits, {"WITHIN BUDGET"}},
      {"7-Zip, one byte past", sevenZip, fits + 1, {}},
      {"ZIP, far past", deflatedZip, archiveDataBudget + 1024 * 1024, {"WITHIN BUDGET"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string archive = withBefore(c.kind, c.before);
    EXPECT_EQ(packedHeaderSize(archive), c.kind.format == "7zip" ? header : 0);
    EXPECT_EQ(archiveDescriptionOf(archive), c.lines);
  }
}

TEST(ArchiveDescription, HostFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no named pipes (mkfifo)";
#else
  testing::TempDir dir;
  Disk disk = hostDisk();
  testing::writeBytes(dir / "GAME.ZIP", makeArchive(deflatedZip, {file("FILE_ID.DIZ", typicalDiz)}));
  EXPECT_EQ(archiveDescription(disk, testing::hostPathOf(dir / "GAME.ZIP")), typicalLines);
  // What is not a regular file is never read: a FIFO would hang the run.
  ASSERT_EQ(::mkfifo((dir / "PIPE.ZIP").c_str(), 0644), 0);
  EXPECT_EQ(archiveDescription(disk, testing::hostPathOf(dir / "PIPE.ZIP")), Lines{});
  std::filesystem::create_directory(dir / "DIR.ZIP");
  EXPECT_EQ(archiveDescription(disk, testing::hostPathOf(dir / "DIR.ZIP")), Lines{});
  EXPECT_EQ(archiveDescription(disk, testing::hostPathOf(dir / "MISSING.ZIP")), Lines{});
#endif
}

}  // namespace
}  // namespace ordeline
