// Any bytes as an uploaded archive, read from memory by the description
// reader in its child under the hard cap, and read again as a file through
// the Disk, which gives the same lines; the same bytes as a description
// member's text through the text rules. Whatever the bytes, the lines obey
// the rules: at most 100, within 16 KiB, no byte below 0x20, no blank at
// either end, no empty first or last line, and the rules applied to them
// again give them back. A 7-Zip whose packed header is over the budget
// gives none, and no child grows past what the process had by more than
// 64 MiB.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "host/disk.h"
#include "host/memory.h"
#include "archive/archive_description.h"
#include "archive/seven_zip_header.h"

// A header that claims terabytes makes the library ask for them; in the
// child that fails under the cap and the library gets a null, as it does
// without the sanitizer, rather than a report that ends the child.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace ordeline::fuzz {
namespace {

constexpr std::uint64_t growthCap = 64 * 1024 * 1024;

void checkLines(const std::vector<std::string>& lines, std::size_t textLimit, const char* what) {
  require(lines.size() <= descriptionLineLimit, what, "more than 100 lines");
  if (lines.empty()) return;
  require(!lines.front().empty() && !lines.back().empty(), what, "an empty first or last line");
  std::size_t total = 0;
  std::string text;
  for (const std::string& line : lines) {
    total += line.size();
    for (char c : line) require(static_cast<unsigned char>(c) >= 0x20, what, line);
    require(line.empty() || (line.front() != ' ' && line.back() != ' '), what, line);
    text += line + "\r\n";
  }
  require(total <= textLimit, what, "more text than was read");
  require(descriptionLines(text) == lines, what, "the rules do not give their own lines back");
}

// A child's peak counts what it shares with this process: it may pass what
// this process had when the child was made by the cap at most.
void checkChild(std::uint64_t childPeak, std::uint64_t residentBefore) {
  require(childPeak <= residentBefore + growthCap, "a child reading an archive grew past the cap",
          std::to_string(childPeak / 1024) + " KiB against " + std::to_string(residentBefore / 1024) + " KiB");
}

}  // namespace
}  // namespace ordeline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordeline;
  using namespace ordeline::fuzz;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::uint64_t childPeak = 0;
  std::uint64_t before = residentBytes();
  std::vector<std::string> lines = archiveDescriptionOf(bytes, &childPeak);
  checkLines(lines, descriptionReadLimit, "an archive's description breaks the rules");
  std::optional<std::uint64_t> packedHeader = packedHeaderSize(bytes);
  if (!packedHeader || *packedHeader > archiveDataBudget) {
    require(lines.empty(), "a 7-Zip whose packed header is over the budget gives a description");
  }
  checkChild(childPeak, before);
  static const HostPath upload = joinedPath(scratchDir(), "UPLOAD");
  writeBytes(upload, bytes);
  Disk disk = hostDisk();
  require(archiveDescription(disk, upload) == lines, "the archive as a file gives other lines than in memory");
  checkLines(descriptionLines(bytes), size, "a text's lines break the rules");
  return 0;
}
