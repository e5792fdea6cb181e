#pragma once

// What a folder holds, to the byte and the nanosecond: a run must leave the
// files outside the board as they were, not only with the same text.

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

namespace ordeline::testing {

struct SnapshotEntry {
  unsigned mode = 0;         // type and permission bits (lstat)
  unsigned user = 0;
  unsigned group = 0;
  std::int64_t modified = 0;  // nanoseconds
  std::string content;        // a file's bytes, a link's text
  bool operator==(const SnapshotEntry&) const = default;
};

// By path below the folder ("" for the folder itself); links are not followed.
using TreeSnapshot = std::map<std::string, SnapshotEntry>;

TreeSnapshot snapshotOf(const std::filesystem::path& dir);

void PrintTo(const SnapshotEntry& entry, std::ostream* out);

}  // namespace ordeline::testing
