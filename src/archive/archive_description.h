#pragma once

// An uploaded archive's own description: the text of its FILE_ID.DIZ (or,
// without one, its DESC.SDI), read in memory within fixed limits. Uploads are
// hostile input: whatever the bytes, nothing is written anywhere and the work
// is bounded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk.h"

namespace ordeline {

// Bytes of the description member that are read at most.
constexpr std::size_t descriptionReadLimit = 16 * 1024;
// Description lines kept at most.
constexpr std::size_t descriptionLineLimit = 100;
// What one archive may cost: headers read, and bytes decompressed in all
// (a 7-Zip archive's packed header, and members passed over in a solid
// archive, included). Past either, no description. The data budget keeps
// the slowest method (PPMd) to about two seconds here.
constexpr std::size_t archiveHeaderBudget = 10000;
constexpr std::uint64_t archiveDataBudget = 2 * 1024 * 1024;
// The hard cap around all of that, for what the library allocates or
// computes on a header's word: an archive is read in a child process that
// may map at most this much beyond the run, and spend at most this much
// processor time (a backstop only, which the data budget keeps far off).
constexpr std::uint64_t archiveMemoryCap = 48 * 1024 * 1024;
constexpr unsigned archiveCpuSeconds = 10;

// The description lines of the archive at a host path; empty when there is
// none to take (no archive, no such member, a member that cannot be read, a
// budget exceeded, the cap reached). Never throws Failure. `childPeak`,
// when given, gets the peak resident memory of the child that read it
// (what it shares with the run included), 0 when not known.
std::vector<std::string> archiveDescription(Disk& disk, const HostPath& hostFile,
                                            std::uint64_t* childPeak = nullptr);

// The same for an archive held in memory.
std::vector<std::string> archiveDescriptionOf(std::string_view bytes, std::uint64_t* childPeak = nullptr);

// A description member's text as lines: cut at the first Ctrl-Z, split at
// CR LF, LF or CR, every byte below 0x20 made a blank, each line trimmed of
// blanks, empty lines dropped at both ends, at most the first 100 lines
// kept and empty lines dropped from the end again.
std::vector<std::string> descriptionLines(std::string_view text);

}  // namespace ordeline
