#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listfile/file_area.h"
#include "text/failure.h"
#include "dos/file_stamp.h"
#include "text/text.h"

namespace ordeline {

// Joins a ListEntry's entry line and its continuation texts. A NUL never
// stands in a line as read (reading drops it), so no byte of a line can
// split an entry; and being the lowest byte, it sorts an entry's pieces
// with the boundary below every byte.
constexpr char continuationSeparator = '\0';

// Where one ListEntry's text stands in ListEntries::text.
struct EntrySpan {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// ListEntry texts: the entry line, then continuationSeparator and a text
// per continuation line. They stand back to back in one buffer, a span per
// entry: no heap block per entry, and sorting moves spans, not texts.
// Slot 0 is never written out; entries start at slot 1.
struct ListEntries {
  std::string text;
  std::vector<EntrySpan> spans = std::vector<EntrySpan>(1);
};

inline std::string_view entryAt(const ListEntries& entries, std::size_t k) {
  const EntrySpan& span = entries.spans[k];
  return std::string_view(entries.text).substr(span.offset, span.length);
}

// Room for `bytes` of text, taken once: growing the buffer while it is full
// would hold it twice over. Reserved room that is never written costs no
// memory.
void reserveEntryText(ListEntries& entries, std::int64_t bytes) noexcept;

// A new last entry. Throws std::bad_alloc when the texts pass 4 GiB.
void addEntry(ListEntries& entries, std::string_view text);

// Joins a continuation text to the last entry: it grows in place at the
// buffer's end. Throws std::bad_alloc when the texts pass 4 GiB.
void appendContinuation(ListEntries& entries, std::string_view piece);

// The working state of one area, made afresh for every list file.
struct AreaState {
  FileArea area;
  ListEntries entries;
  int entryCount = 0;
  int offlineCount = 0;
  std::int64_t byteTotal = 0;  // summed in 64 bits: areas pass 2 GiB
  bool headerPassed = false;
  bool lastEntryDropped = false;
  // Lines after the first entry line that are neither entries nor
  // continuation lines (a sysop's comments): reading leaves them out.
  int droppedLineCount = 0;
  // The area's directory could not be opened, or (with /D) holds no file
  // that a listing shows (an unmounted disc leaves its mount point empty):
  // an outage. Its missing entries are marked rather than deleted, and the
  // first of them says why.
  bool directoryMissing = false;
  bool directoryEmpty = false;
  bool directoryNoted = false;
  // Entry lines read, kept or deleted, up to the list's end: what decides
  // that a list is too large.
  int entryLineCount = 0;
  // With /S, the entries whose file was not found.
  int skippedCount = 0;
  // What the maintenance did to entries; the run counts them once the list
  // is rewritten.
  int markedCount = 0;
  int restoredCount = 0;
  int deletedCount = 0;
  int addedCount = 0;
  // While the list is read its notes wait here: a list left as it is must
  // not report what it would have done.
  bool holdingNotes = false;
  std::vector<std::string> heldNotes;
  // Why the rewrite failed, when it did: the first failure of it.
  std::optional<Failure> rewriteFailure;
  // The list file as it stood when reading began. One that has changed
  // since (the board added an upload's entry) is not replaced.
  std::optional<FileStamp> listStamp;
};

// The size that an entry line adds to byteTotal: columns 13 to 23 as a
// whole number. A value beyond 32 bits throws.
inline std::int32_t entrySize(std::string_view entryLine) { return readNumber(midView(entryLine, 13, 11)); }

// The area's error trap: runs one step; when it fails, the step is
// abandoned and the area goes on with the next step. Returns whether the
// step finished.
template <typename Step>
bool trap(Step&& step) {
  try {
    step();
    return true;
  } catch (const Failure&) {
    return false;
  }
}

}  // namespace ordeline
