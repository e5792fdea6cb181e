// Archives made to exhaust the run: headers that claim gigabytes and
// terabytes, a solid PPMd archive, a header of a million names. Each gives
// its entry (bare, or its description where that is within the budget),
// and no child reading one grows past what the run had by more than
// 64 MiB.

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_description.h"
#include "archive/seven_zip_header.h"
#include "support/archive_maker.h"
#include "support/host_files.h"
#include "support/host_limits.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"

namespace ordeline {
namespace {

// The archives below are built by prefixing byte literals to strings.
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif

using testing::ArchiveMember;
using testing::makeArchive;
using testing::sevenZipArchive;
using testing::sevenZipNumber;
using Lines = std::vector<std::string>;

constexpr std::uint64_t gib4 = std::uint64_t{4} << 30;
constexpr std::uint64_t tib1 = std::uint64_t{1} << 40;
constexpr std::uint64_t growthCap = 64 * 1024 * 1024;

const std::string diz = "CAPPED\r\n";

#ifdef _WIN32
// This process's resident memory now: its working set.
std::uint64_t residentNow() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.WorkingSetSize;
}
#else
// This process's resident memory now, from /proc/self/statm.
std::uint64_t residentNow() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}
#endif

// A child's peak includes what it shares with this process: it is held
// against what this process had when the child was made.
::testing::AssertionResult withinCap(std::uint64_t childPeak, std::uint64_t residentBefore) {
  if (childPeak > 0 && childPeak <= residentBefore + growthCap) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "a child's peak of " << childPeak / 1024 << " KiB against "
                                       << residentBefore / 1024 << " KiB resident before";
}

std::string utf16Name(std::string_view name) {
  std::string bytes;
  for (char c : name) bytes += std::string{c, '\0'};
  return bytes + std::string(2, '\0');
}

// The streams of a 7-Zip whose one folder holds `size` bytes stored as
// they are, which `claim` says unpack to `claim` bytes.
std::string storedStreams(std::uint64_t size, std::uint64_t claim) {
  return "\x04"                                                     // main streams
         "\x06" + sevenZipNumber(0) + sevenZipNumber(1) +           // packed: at 0, one stream
         "\x09" + sevenZipNumber(size) + std::string(1, '\0') +      // of `size` bytes
         "\x07\x0B" + sevenZipNumber(1) + std::string(1, '\0') +     // one folder, here
         "\x01\x01" + std::string(1, '\0') +                        // one coder: stored
         "\x0C" + sevenZipNumber(claim) + std::string(1, '\0') +     // its unpacked size
         "\x08" + std::string(2, '\0');                            // one member a folder
}

// A plain header of one FILE_ID.DIZ whose names property claims `claim`
// bytes (the name that follows is the one the archive holds).
std::string namesClaiming(std::uint64_t claim) {
  std::string name = utf16Name("FILE_ID.DIZ");
  std::string header = "\x01" + storedStreams(diz.size(), diz.size());
  header += "\x05" + sevenZipNumber(1);                           // files: one
  header += "\x11" + sevenZipNumber(claim) + std::string(1, '\0') + name;
  header += std::string(2, '\0');
  return sevenZipArchive(diz, header);
}

// A FILE_ID.DIZ that its header says unpacks to `claim` bytes.
std::string memberClaiming(std::uint64_t claim) {
  std::string name = utf16Name("FILE_ID.DIZ");
  std::string header = "\x01" + storedStreams(diz.size(), claim);
  header += "\x05" + sevenZipNumber(1);
  header += "\x11" + sevenZipNumber(name.size() + 1) + std::string(1, '\0') + name;
  header += std::string(2, '\0');
  return sevenZipArchive(diz, header);
}

// A packed header that claims to unpack to `claim` bytes.
std::string packedHeaderClaiming(std::uint64_t claim) {
  std::string packed = testing::deflated("\x01\x05\x01\x00\x00");
  std::string header = "\x17";
  header += "\x06" + sevenZipNumber(0) + sevenZipNumber(1) + "\x09" + sevenZipNumber(packed.size()) + std::string(1, '\0');
  header += "\x07\x0B" + sevenZipNumber(1) + std::string(1, '\0') + "\x01\x03\x04\x01\x08";  // Deflate
  header += "\x0C" + sevenZipNumber(claim) + std::string(2, '\0');
  return sevenZipArchive(packed, header);
}

// A 7-Zip whose header, packed with Deflate unless `plain`, names `count`
// empty files and after them a stored FILE_ID.DIZ.
std::string namingMany(std::size_t count, bool plain = false) {
  std::string names;
  names.reserve(count * 16);
  for (std::size_t i = 0; i < count; ++i) {
    names.append("F", 2);
    for (char digit : std::to_string(i)) names.append({digit, '\0'});
    names.append(2, '\0');
  }
  names += utf16Name("FILE_ID.DIZ");
  std::string emptyStreams((count + 1 + 7) / 8, '\0');
  for (std::size_t i = 0; i < count; ++i) emptyStreams[i / 8] = static_cast<char>(emptyStreams[i / 8] | 0x80 >> (i % 8));
  std::string emptyFiles((count + 7) / 8, '\xFF');
  std::string header = "\x01" + storedStreams(diz.size(), diz.size());
  header += "\x05" + sevenZipNumber(count + 1);
  header += "\x0E" + sevenZipNumber(emptyStreams.size()) + emptyStreams;
  header += "\x0F" + sevenZipNumber(emptyFiles.size()) + emptyFiles;
  header += "\x11" + sevenZipNumber(names.size() + 1) + std::string(1, '\0') + names;
  header += std::string(2, '\0');
  if (plain) return sevenZipArchive(diz, header);
  std::string packed = testing::deflated(header);
  std::string encoded = "\x17";
  encoded += "\x06" + sevenZipNumber(diz.size()) + sevenZipNumber(1) + "\x09" + sevenZipNumber(packed.size()) +
             std::string(1, '\0');
  encoded += "\x07\x0B" + sevenZipNumber(1) + std::string(1, '\0') + "\x01\x03\x04\x01\x08";
  encoded += "\x0C" + sevenZipNumber(header.size()) + std::string(2, '\0');
  return sevenZipArchive(diz + packed, encoded);
}

// A ZIP of one deflated FILE_ID.DIZ whose sizes, in its 64-bit fields,
// are set to `claim`.
std::string zipClaiming(std::uint64_t claim) {
  const std::string text = diz + std::string(1234 - diz.size(), 'z');
  std::string bytes = makeArchive({"zip", "zip:compression=deflate,zip:zip64", ""}, {{"FILE_ID.DIZ", text}});
  std::string real;
  for (int i = 0; i < 8; ++i) real += static_cast<char>(std::uint64_t{text.size()} >> (8 * i) & 0xFF);
  std::string claimed;
  for (int i = 0; i < 8; ++i) claimed += static_cast<char>(claim >> (8 * i) & 0xFF);
  std::size_t patches = 0;
  for (std::size_t at = bytes.find(real); at != std::string::npos; at = bytes.find(real, at + 8), ++patches) {
    bytes.replace(at, 8, claimed);
  }
  if (patches == 0) throw std::runtime_error("no 64-bit size in the ZIP");
  return bytes;
}

// What the fuzzer found: a 169-byte 7-Zip that makes the library ask for
// 0x1a480200001 bytes.
std::string fuzzerTerabytes() {
  static const char base64[] =
      "N3q8ryccAAPZPYIjPwAAAAAAAAAAAAAAAAAASnQ+7THj5VJQCA4NcA1ScHf0dVUoM9QzUODl4nRUSGVNU1RPzMhPKM7OzMnh5eLl"
      "qlHQSC1UMLS0NOHlklLIKs3LBgABBAYAAQk/AAcLAQABAwQBCAw9AAgKAUYDVioAAAUBERMARABFAFMAQwAuAFMARABJAAAAFAoB"
      "AABgNXNa8EX+6vkBACCApIEAAA==";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char* c = base64; *c != '\0' && *c != '='; ++c) {
    std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    bits = bits << 6 | static_cast<unsigned>(digits.find(*c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return bytes;
}

TEST(ArchiveCap, ClaimsGiveTheirEntryWithinTheCap) {
  struct Case {
    const char* what;
    std::string archive;
    Lines lines;
  } cases[] = {
      {"7-Zip names claiming 4 GiB", namesClaiming(gib4), {}},
      {"7-Zip names claiming 1 TiB", namesClaiming(tib1), {}},
      {"7-Zip member claiming 4 GiB", memberClaiming(gib4), {}},
      {"7-Zip member claiming 1 TiB", memberClaiming(tib1), {}},
      {"7-Zip packed header claiming 4 GiB", packedHeaderClaiming(gib4), {}},
      {"7-Zip packed header claiming 1 TiB", packedHeaderClaiming(tib1), {}},
      {"ZIP member claiming 4 GiB", zipClaiming(gib4), {}},
      {"ZIP member claiming 1 TiB", zipClaiming(tib1), {}},
      {"the fuzzer's 7-Zip asking for 1.8 TB", fuzzerTerabytes(), {}},
      {"a million names in a packed header", namingMany(1000000), {}},
      {"a million names in a plain header", namingMany(1000000, true), {}},
  };
  // Under an emulator that ignores the address-space limit the entries are
  // still decided by the work budget alike; only the cap cannot bite.
  bool capHolds = testing::hostEnforcesAddressSpaceLimit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint64_t childPeak = 0;
    std::uint64_t before = residentNow();
    EXPECT_EQ(archiveDescriptionOf(c.archive, &childPeak), c.lines);
    if (capHolds) {
      EXPECT_TRUE(withinCap(childPeak, before));
    }
  }
}

// The crafted 7-Zip archives are read as they are meant once their claims
// are true: what is refused above is the claim, not the layout.
TEST(ArchiveCap, CraftedLayoutsHoldWhenHonest) {
  EXPECT_EQ(archiveDescriptionOf(namesClaiming(utf16Name("FILE_ID.DIZ").size() + 1)), Lines{"CAPPED"});
  EXPECT_EQ(archiveDescriptionOf(memberClaiming(diz.size())), Lines{"CAPPED"});
  EXPECT_EQ(archiveDescriptionOf(namingMany(10)), Lines{"CAPPED"});
  EXPECT_EQ(archiveDescriptionOf(namingMany(10, true)), Lines{"CAPPED"});
  EXPECT_EQ(packedHeaderSize(packedHeaderClaiming(tib1)), tib1);
}

// A packed header is counted before the library unpacks it: its size
// against the budget, as the members after it are.
TEST(ArchiveCap, PackedHeaderCountsAgainstTheBudget) {
  std::string many = namingMany(150000);
  std::optional<std::uint64_t> header = packedHeaderSize(many);
  ASSERT_TRUE(header.has_value());
  EXPECT_GT(*header, archiveDataBudget);
  EXPECT_EQ(archiveDescriptionOf(many), Lines{});
  std::string fewer = namingMany(5000);
  EXPECT_LT(packedHeaderSize(fewer).value_or(archiveDataBudget), archiveDataBudget);
  EXPECT_EQ(archiveDescriptionOf(fewer), Lines{"CAPPED"});
  // Cut short in its streams' sizes, a packed header is damaged.
  std::string cut = packedHeaderClaiming(gib4);
  EXPECT_EQ(packedHeaderSize(cut.substr(0, cut.size() - 3)), std::nullopt);
}

std::optional<std::string> onPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    std::size_t end = dirs.find(':');
    std::string candidate = std::string(dirs.substr(0, end)) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    dirs.remove_prefix(end == std::string_view::npos ? dirs.size() : end + 1);
  }
  return std::nullopt;
}

// Text-like bytes, the same on every run: a block of 64 KiB again and
// again, which PPMd packs fast.
std::string textLike(std::size_t size) {
  std::string block(64 * 1024, ' ');
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (char& c : block) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    c = "abcdefghijklmnopqrstuvwxyz     "[state % 31];
  }
  std::string text;
  while (text.size() < size) text += block;
  text.resize(size);
  return text;
}

// A solid PPMd 7-Zip from 7z (p7zip-full) of BIG.DAT and, after it,
// FILE_ID.DIZ; `memory` is PPMd's model size as 7z takes it.
std::string solidPpmd(const std::string& sevenZip, std::size_t bigSize, const char* memory) {
  testing::TempDir dir;
  testing::writeBytes(dir / "BIG.DAT", textLike(bigSize));
  testing::writeBytes(dir / "FILE_ID.DIZ", diz);
  testing::RunResult made = testing::execBuilt(
      sevenZip, dir.path(), {"a", "-bd", "-ms=on", std::string("-m0=PPMd:mem=") + memory, "SOLID.7Z", "BIG.DAT", "FILE_ID.DIZ"});
  if (made.status != 0) throw std::runtime_error("7z failed: " + made.err);
  return testing::readBytes(dir / "SOLID.7Z");
}

// PPMd costs the most per byte: the data budget ends it after 2 MiB. A
// model larger than the cap is refused at once.
TEST(ArchiveCap, SolidPpmd) {
  std::optional<std::string> sevenZip = onPath("7z");
  if (!sevenZip) GTEST_SKIP() << "7z (p7zip-full) is not installed";
  struct Case {
    const char* what;
    std::size_t bigSize;
    const char* memory;
    Lines lines;
  } cases[] = {
      {"18 MB before the description, a 512 MiB model", 18000000, "512m", {}},
      {"4 MB before the description, a 16 MiB model", 4000000, "16m", {}},
      {"1 MB before the description, a 16 MiB model", 1000000, "16m", {"CAPPED"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string archive = solidPpmd(*sevenZip, c.bigSize, c.memory);
    testing::TempDir dir;
    testing::writeBytes(dir / "SOLID.7Z", archive);
    std::uint64_t childPeak = 0;
    Disk disk = hostDisk();
    std::uint64_t before = residentNow();
    EXPECT_EQ(archiveDescription(disk, testing::hostPathOf(dir / "SOLID.7Z"), &childPeak), c.lines);
    EXPECT_TRUE(withinCap(childPeak, before));
  }
}

#pragma GCC diagnostic pop

}  // namespace
}  // namespace ordeline
