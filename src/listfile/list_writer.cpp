#include "listfile/list_writer.h"

#include <algorithm>

#include "text/sort_keys.h"
#include "text/text.h"
#include "text/program_version.h"
#include "dos/replacement.h"
#include "dos/text_file.h"

namespace ordeline {

namespace {

constexpr std::size_t boxWidth = 78;

std::string repeat(char c, std::size_t count) { return std::string(count, c); }

const char vertical = '\xB3';      // │
const char horizontal = '\xC4';    // ─
const char doubleLine = '\xCD';    // ═

}  // namespace

std::string fitTo78(std::string line) {
  if (line.size() > boxWidth) line.erase(line.size() - 2, 1);
  return line;
}

std::string centredBoxLine(std::string_view text) {
  long run = 38 - static_cast<long>(text.size() / 2);
  if (run < 0) {
    // Too long to centre: the text's first 76 characters fill the box, as
    // they do for a text of 77.
    return vertical + std::string(text.substr(0, boxWidth - 2)) + vertical;
  }
  std::string blanks(static_cast<std::size_t>(run), ' ');
  return fitTo78(vertical + blanks + std::string(text) + blanks + vertical);
}

std::string rightJustify(std::int64_t number, std::size_t width) {
  std::string padded = std::string(width, ' ') + numberText(number);
  return padded.substr(padded.size() - width);
}

std::string topBorder() { return "\xD5" + repeat(doubleLine, 76) + "\xB8"; }
std::string boxRule() { return "\xC3" + repeat(horizontal, 76) + "\xB4"; }

std::string lastUpdatedLead() { return "\xC3" + repeat(horizontal, 17) + "\xB4 Last updated on "; }

std::string lastUpdatedLine(const ClockReading& now) {
  std::string tab = "\xC3" + repeat(horizontal, 17) + "\xB4";
  return fitTo78(lastUpdatedLead() + dateText(now) + " at " + timeText(now) + " " + tab);
}

std::string columnsTop() {
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
  return "\xC6" + repeat(doubleLine, 12) + "\xD1" + repeat(doubleLine, 7) + "\xD1" + repeat(doubleLine, 10) +
         "\xD1" + repeat(doubleLine, 44) + "\xB5";
#pragma GCC diagnostic pop
}

std::string columnsHeading() {
  return vertical + std::string(" File Name  ") + vertical + " Size  " + vertical + "   Date   " + vertical +
         " File Description            " + programTitle() + " " + vertical;
}

std::string columnsBottom() {
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
  return "\xD4" + repeat(doubleLine, 12) + "\xCF" + repeat(doubleLine, 7) + "\xCF" + repeat(doubleLine, 10) +
         "\xCF" + repeat(doubleLine, 44) + "\xBE";
#pragma GCC diagnostic pop
}

std::vector<std::string> buildHeaderBlock(std::string_view boardName, std::string_view title, bool uploads,
                                          int entryCount, int offlineCount, std::int64_t byteTotal,
                                          const ClockReading& now) {
  std::string fullTitle = std::string(title) + (uploads ? " UPLOADS" : "");
  return {
      topBorder(),
      centredBoxLine(boardName),
      centredBoxLine(fullTitle),
      boxRule(),
      lastUpdatedLine(now),
      boxRule(),
      vertical + repeat(' ', 28) + "On-line" + repeat(' ', 11) + "Off-line" + repeat(' ', 22) + vertical,
      vertical + std::string("   Number of Files :          ") + rightJustify(entryCount - offlineCount, 5) +
          repeat(' ', 14) + rightJustify(offlineCount, 5) + repeat(' ', 22) + vertical,
      vertical + std::string("   Number of Bytes :") + rightJustify(byteTotal, 15) + repeat(' ', 41) + vertical,
      columnsTop(),
      columnsHeading(),
      columnsBottom(),
  };
}

// DOS order takes a name to end at a blank or a NUL: the separator ends
// the entry line, and so its name, as the end of the text does.
static_assert(continuationSeparator == '\0');

void sortEntries(AreaState& state) {
  // The spans move, each beside the leading key of its text for the time
  // of the sort; the texts stay.
  struct KeyedSpan {
    std::uint64_t key;
    EntrySpan span;
  };
  const std::size_t count = static_cast<std::size_t>(state.entryCount);
  std::vector<KeyedSpan> keyed(count);
  for (std::size_t i = 0; i < count; ++i) {
    const EntrySpan& span = state.entries.spans[i + 1];
    keyed[i] = {dosOrderKey(entryAt(state.entries, i + 1)), span};
  }
  const std::string_view text = state.entries.text;
  sortByKeyThen(keyed, [](const KeyedSpan& item) { return item.key; }, [text](const KeyedSpan& a, const KeyedSpan& b) {
    return dosOrderLess(text.substr(a.span.offset, a.span.length), text.substr(b.span.offset, b.span.length));
  });
  for (std::size_t i = 0; i < count; ++i) state.entries.spans[i + 1] = keyed[i].span;
}

namespace {

// A continuation line: 33 blanks, the marker where reading would otherwise
// lose the text (an empty one is no line, a leading "|" is taken as the
// marker), and the text. With `marker`, every line carries it in column 32
// and the text still begins in column 34; reading takes one marker away.
void putContinuationLine(std::string& line, std::string_view piece, bool marker) {
  if (marker) {
    line.assign(31, ' ');
    line += '|';
    if (!piece.empty()) line += ' ';
  } else {
    line.assign(33, ' ');
    if (piece.empty() || piece.front() == '|') line += '|';
  }
  line += piece;
}

// Calls `emit` with each line of an entry, made one at a time in `buffer`.
template <typename Emit>
void forEachEntryLine(std::string_view entry, bool marker, std::string& buffer, Emit&& emit) {
  std::size_t cut = entry.find(continuationSeparator);
  emit(entry.substr(0, cut));
  while (cut != std::string_view::npos) {
    entry.remove_prefix(cut + 1);
    cut = entry.find(continuationSeparator);
    putContinuationLine(buffer, entry.substr(0, cut), marker);
    emit(std::string_view(buffer));
  }
}

// A step of the rewrite itself, under the area's trap; its first failure
// is why the old list stays.
template <typename Step>
bool rewriteStep(AreaState& state, Step&& step) {
  try {
    step();
    return true;
  } catch (const Failure& failure) {
    if (!state.rewriteFailure) state.rewriteFailure = failure;
    return false;
  }
}

}  // namespace

std::vector<std::string> entryLines(std::string_view entry, bool continuationMarker) {
  std::vector<std::string> lines;
  std::string buffer;
  forEachEntryLine(entry, continuationMarker, buffer, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

ListRewrite writeListFile(DosPaths& paths, AreaState& state, const std::vector<std::string>& headerBlock,
                          NewFilesList& newFiles, bool continuationMarker, ListCopy* copy) {
  const std::string& listPath = state.area.listPath;
  TextFile file;
  bool written = rewriteStep(state, [&] { file = openReplacement(paths, listPath); });
  // A line that cannot be written spoils the whole new file: it is then
  // discarded, while the new-files list is still served.
  auto write = [&](std::string_view line) {
    if (written) written = rewriteStep(state, [&] { writeLine(file, line); });
    if (copy != nullptr) keepLine(*copy, line);
  };
  for (const std::string& line : headerBlock) write(line);
  // The lines of entryLines, made one at a time in one buffer.
  std::string continuation;
  // Sorted entries lie all over their buffer: each one's text is asked of
  // the memory a few entries ahead, so that it is at hand when its turn comes.
  constexpr int ahead = 8;
  for (int k = 1; k <= state.entryCount; ++k) {
    if (k + ahead <= state.entryCount) {
      std::string_view later = entryAt(state.entries, static_cast<std::size_t>(k + ahead));
      __builtin_prefetch(later.data());
      if (!later.empty()) __builtin_prefetch(later.data() + later.size() - 1);
    }
    std::string_view entry = entryAt(state.entries, static_cast<std::size_t>(k));
    bool entryIsNew = false;
    trap([&] { entryIsNew = isNew(newFiles, entry, state.area.directory); });
    forEachEntryLine(entry, continuationMarker, continuation, [&](std::string_view line) {
      write(line);
      if (entryIsNew) trap([&] { appendLine(newFiles, line); });
    });
  }
  trap([&] { endAreaLines(newFiles); });
  bool changed = written && state.listStamp && fileStamp(paths.disk(), file.hostPath()) != state.listStamp;
  if (written && !changed) {
    written = rewriteStep(state, [&] { changed = commitReplacement(file, state.listStamp) == Replacement::fileChanged; });
  }
  if (changed || !written) {
    discardReplacement(file);
    return changed ? ListRewrite::changed : ListRewrite::failed;
  }
  return ListRewrite::written;
}

}  // namespace ordeline
