#pragma once

// An uploaded archive's own description: the text of its FILE_ID.DIZ (or,
// without one, its DESC.SDI), read in memory within fixed limits. Uploads are
// hostile input: whatever the bytes, nothing is written anywhere and the work
// is bounded.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ordeline {

// Bytes of the description member that are read at most.
constexpr std::size_t descriptionReadLimit = 16 * 1024;
// Description lines kept at most.
constexpr std::size_t descriptionLineLimit = 100;
// What one archive may cost: headers read, and bytes decompressed in all
// (members passed over in a solid archive included). Past either, no
// description.
constexpr std::size_t archiveHeaderBudget = 10000;
constexpr std::uint64_t archiveDataBudget = 16 * 1024 * 1024;

// The description lines of the archive at a host path; empty when there is
// none to take (no archive, no such member, a member that cannot be read, a
// budget exceeded). Never throws Failure.
std::vector<std::string> archiveDescription(const std::filesystem::path& hostFile);

// The same for an archive held in memory.
std::vector<std::string> archiveDescriptionOf(std::string_view bytes);

// A description member's text as lines: cut at the first Ctrl-Z, split at
// CR LF, LF or CR, every byte below 0x20 made a blank, each line trimmed of
// blanks, empty lines dropped at both ends, at most the first 100 lines
// kept and empty lines dropped from the end again.
std::vector<std::string> descriptionLines(std::string_view text);

}  // namespace ordeline
