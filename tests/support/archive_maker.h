#pragma once

// Archives made in memory with libarchive's writer, for the tests and the
// fuzz seeds: nothing downloaded, every byte made here.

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

}  // namespace ordeline::testing
