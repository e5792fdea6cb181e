#pragma once

// Archives made in memory with libarchive's writer, for the tests and the
// fuzz seeds: nothing downloaded, every byte made here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ordeline::testing {

struct ArchiveMember {
  enum class Kind { file, directory, symlink };
  std::string name;
  std::string data;  // a file's bytes, or a link's target
  Kind kind = Kind::file;
};

struct ArchiveKind {
  std::string format;      // a writer format name: "zip", "7zip"
  std::string options;     // writer options, e.g. "zip:compression=store"
  std::string passphrase;  // for "zip:encryption=..."
};

// The archive's bytes. Throws std::runtime_error when the writer refuses.
std::string makeArchive(const ArchiveKind& kind, const std::vector<ArchiveMember>& members);

// Bytes packed with Deflate and no wrapper, as a 7-Zip folder holds them.
std::string deflated(std::string_view bytes);

// A number as 7-Zip writes it in a header: the first byte's leading ones
// count the bytes that follow, low byte first.
std::string sevenZipNumber(std::uint64_t value);

// A 7-Zip archive of packed streams and a header written by hand (plain or
// packed); its start header, with the offset, size and check sums, is made
// for them.
std::string sevenZipArchive(std::string_view packed, std::string_view header);

}  // namespace ordeline::testing
