#include "listfile/area_state.h"

#include <algorithm>
#include <limits>
#include <new>

namespace ordeline {

namespace {

// The offset and length of a span are 32 bits: texts beyond are a list too
// large to hold.
void makeRoom(ListEntries& entries, std::size_t count) {
  std::string& text = entries.text;
  if (count > std::numeric_limits<std::uint32_t>::max() - text.size()) throw std::bad_alloc();
  if (text.size() + count > text.capacity()) text.reserve(text.size() + std::max(count, text.size() / 2));
}

}  // namespace

void reserveEntryText(ListEntries& entries, std::int64_t bytes) noexcept {
  if (bytes <= 0 || static_cast<std::uint64_t>(bytes) > std::numeric_limits<std::uint32_t>::max()) return;
  try {
    entries.text.reserve(static_cast<std::size_t>(bytes));
  } catch (const std::bad_alloc&) {
    // Reading then takes room as it goes, and stops where none is left.
  }
}

void addEntry(ListEntries& entries, std::string_view text) {
  makeRoom(entries, text.size());
  entries.spans.push_back({static_cast<std::uint32_t>(entries.text.size()), static_cast<std::uint32_t>(text.size())});
  entries.text += text;
}

void appendContinuation(ListEntries& entries, std::string_view piece) {
  EntrySpan& last = entries.spans.back();
  if (last.offset + last.length != entries.text.size()) {
    // Sorted, the last entry may stand anywhere: it moves to the end first.
    makeRoom(entries, last.length + 1 + piece.size());
    std::uint32_t offset = static_cast<std::uint32_t>(entries.text.size());
    entries.text.append(entries.text, last.offset, last.length);
    last.offset = offset;
  }
  makeRoom(entries, 1 + piece.size());
  entries.text += continuationSeparator;
  entries.text += piece;
  last.length += static_cast<std::uint32_t>(1 + piece.size());
}

}  // namespace ordeline
