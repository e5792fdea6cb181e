// The cutting of directory listing lines and the restoring of an entry from
// one: the input is an entry line and a listing line, split at the first
// LF (the listing line alone when there is none).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "listfile/entry_start.h"
#include "listfile/entry_verifier.h"
#include "listing/list_directory.h"
#include "text/failure.h"
#include "text/text.h"

namespace ordeline::fuzz {
namespace {

bool hasOuterBlank(const std::string& text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

void checkListingLine(std::string_view line) {
  bool fileLine = isFileLine(line);
  require(fileLine == (line.size() >= 15 && line[0] != ' ' && line[14] == ' '), "isFileLine is off");

  std::string name = dirFileName(line);
  require(name.find('.') != std::string::npos, "a file name without its point", name);
  require(name.size() <= 12, "a file name longer than 8.3", name);
  require(name.front() != ' ' || line[0] == ' ', "a file name led by a blank that the base did not have", name);

  std::string size = dirSizeText(line);
  require(size.find(',') == std::string::npos, "a size with a comma left in it", size);
  require(!hasOuterBlank(size), "a size with a blank at an end", size);
  require(size.size() <= 15, "a size wider than its columns", size);

  std::string date = dirDateText(line);
  require(!hasOuterBlank(date) && date.size() <= 10, "a date not trimmed to its columns", date);
  std::string tail = dirDateTail(line);
  require(!hasOuterBlank(tail) && tail.size() <= 15, "a date tail not trimmed to its columns", tail);

  for (std::string_view text : {std::string_view(size), std::string_view(date), std::string_view(tail), line}) {
    std::string field = sizeField(text);
    require(field.size() == 8, "sizeField is not 8 wide", field);
    require(text.size() >= 8 ? field == text.substr(text.size() - 8) : field.substr(8 - text.size()) == text,
            "sizeField lost the text's end", field);
    std::string dated = dateField(text);
    require(dated.size() == 9, "dateField is not 9 wide", dated);
    require(text.size() >= 9 ? dated == text.substr(text.size() - 9) : dated.substr(9 - text.size()) == text,
            "dateField lost the text's end", dated);
  }
}

void checkRestore(std::string_view entry, std::string_view listing) {
  std::string restored = restoreEntry(entry, listing);
  require(entryFileName(restored) == entryFileName(entry), "restoring changed the entry's file name", restored);
  if (carriesSizeAndDate(entry) && entry.size() >= 31) {
    // Only the size and date columns (14 to 31) change.
    require(restored.size() == entry.size(), "restoring changed the entry's length", restored);
    require(restored.compare(0, 13, entry.substr(0, 13)) == 0, "restoring changed the name columns", restored);
    require(restored.compare(31, std::string::npos, entry.substr(31)) == 0, "restoring changed the description",
            restored);
    require(restored[21] == ' ', "no blank between size and date", restored);
  } else if (restored != entry) {
    // Another line keeps its text whole behind the fields put after its name
    // (a line marked by an earlier version: its text behind the marker).
    std::string_view text = std::string_view(entry).substr(entryFileName(entry).size());
    if (entry.size() >= 22 && entry.compare(12, 10, " \xAEOFFLINE\xAF") == 0) text = entry.substr(22);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    require(restored.size() >= text.size() && restored.compare(restored.size() - text.size(), text.size(), text) == 0,
            "restoring lost the text after the name", restored);
  }
  // A line that carries the size and date again takes the same fields alike.
  if (carriesSizeAndDate(restored)) {
    require(restoreEntry(restored, listing) == restored, "restoring twice gave another line", restored);
  }

  bool matches = isEntryFileLine(entry, listing);
  if (matches) {
    require(isFileLine(listing), "an entry matched a line that is not a file line");
  }
}

}  // namespace
}  // namespace ordeline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordeline::fuzz;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t cut = input.find('\n');
  std::string_view entry = cut == std::string_view::npos ? std::string_view() : input.substr(0, cut);
  std::string_view listing = cut == std::string_view::npos ? input : input.substr(cut + 1);
  try {
    checkListingLine(listing);
    checkListingLine(entry);
    checkRestore(entry, listing);
    checkRestore(listing, entry);
  } catch (const ordeline::Failure& failure) {
    broken("cutting a listing line failed", failure.what());
  }
  return 0;
}
