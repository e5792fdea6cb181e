// Any bytes as an uploaded archive, read from memory by the description
// reader; the same bytes as a description member's text through the text
// rules. Whatever the bytes, the lines obey the rules: at most 100, within
// 16 KiB, no byte below 0x20, no blank at either end, no empty first or last
// line, and the rules applied to them again give them back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/archive_description.h"

namespace ordeline::fuzz {
namespace {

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

}  // namespace
}  // namespace ordeline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordeline;
  using namespace ordeline::fuzz;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkLines(archiveDescriptionOf(bytes), descriptionReadLimit, "an archive's description breaks the rules");
  checkLines(descriptionLines(bytes), size, "a text's lines break the rules");
  return 0;
}
