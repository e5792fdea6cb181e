#include "listfile/list_maintainer.h"

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "listfile/area_state.h"
#include "listfile/directory_compare.h"
#include "listfile/entry_start.h"
#include "listfile/entry_verifier.h"
#include "listfile/list_writer.h"
#include "listfile/new_files.h"
#include "platform/board_root.h"
#include "platform/directory_lister.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace ordeline {

namespace {

// The text of a continuation line, or nothing for a line that is none. Ours
// lead with blanks, a first "|" marker after them counting as a blank; other
// boards' lists lead with a tab, or with "|" or "+" in column 1 followed by a
// blank or the end ("|=====|" is art, not a marker). `line` is not all blanks.
std::optional<std::string_view> continuationText(std::string_view line) {
  char lead = line[0];
  if (lead == ' ') {
    std::string_view text = trimLeftView(line);
    if (text.front() == '|') text = trimLeftView(text.substr(1));
    return text;
  }
  bool marker = (lead == '|' || lead == '+') && (line.size() == 1 || line[1] == ' ');
  if (lead == '\t' || marker) return trimLeftView(line.substr(1));
  return std::nullopt;
}


enum class Reading { finished, tooLarge, unreadable };

// The reading loop: header lines dropped, entry lines stored, continuation
// lines joined to their entry.
Reading readEntries(RunContext& context, AreaState& state, TextFile& list) {
  // One buffer for all lines: the entries take a copy of what they keep.
  std::string line;
  for (;;) {
    try {
      if (atEnd(list)) return Reading::finished;
      readLineInto(list, line);
    } catch (const Failure&) {
      state.failureFlag = true;
      return Reading::unreadable;
    }
    if (!state.headerPassed) {
      std::size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos || !inEntryStartSet(static_cast<unsigned char>(line[first]))) continue;
      state.headerPassed = true;
    }
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    std::optional<std::string_view> continuation;
    if (!inEntryStartSet(static_cast<unsigned char>(line[0]))) {
      continuation = continuationText(line);
      if (!continuation) {
        // Once an entry line was read (kept or dropped), the rewrite says
        // how many such lines it leaves out.
        if (state.entryCount > 0 || state.lastEntryDropped) ++state.droppedLineCount;
        continue;
      }
    }
    try {
      if (continuation) {
        // Lines that belong to no stored entry are lost, as the header is.
        if (state.entryCount > 0 && !state.lastEntryDropped) appendContinuation(state.entries, *continuation);
        continue;
      }
      if (!verifyEntry(context, state, line)) {
        state.lastEntryDropped = true;
      } else {
        addEntry(state.entries, line);
        ++state.entryCount;
        trap(state, [&] { state.byteTotal += entrySize(line); });
        state.lastEntryDropped = false;
      }
    } catch (const std::bad_alloc&) {
      // An entry that cannot be held must not vanish from a rewritten list.
      return Reading::tooLarge;
    }
    if (state.entryCount >= context.site.entryLimit) return Reading::tooLarge;
    state.failureFlag = false;
  }
}

// Begins gathering a directory for its listing in place of what was
// gathered before. Without memory for it the listing gathers it itself.
void gatherAhead(RunContext& context, std::string_view directory) noexcept {
  try {
    if (!context.prefetch) context.prefetch = std::make_unique<ListingPrefetch>();
    startPrefetch(context.paths, *context.prefetch, directory, context.country.dateOrder);
  } catch (const std::bad_alloc&) {
    context.prefetch.reset();
  }
}

// However the area ends, a _1.2 that a DOS program left goes with it.
void endArea(RunContext& context, AreaState& state, const std::string& note) {
  trap(state, [&] { removeStaleListing(context.paths); });
  trap(state, [&] { writeNote(context.report, note); });
  trap(state, [&] { closeAreaSection(context.report); });
}

// A list that a link takes out of the board is never written: whoever
// planted the link gets nothing written where it points.
void leaveOutside(RunContext& context, AreaState& state) {
  const std::string& listPath = state.area.listPath;
  reportProblem(context.outcome, listPath, "leads outside the board: left as it is");
  ++context.outcome.notMaintained;
  endArea(context, state, listPath + " leads outside the board: left as it is");
}

void finishArea(RunContext& context, AreaState& state, ListRewrite rewrite) {
  bool written = rewrite == ListRewrite::written;
  if (written && state.droppedLineCount > 0) {
    trap(state, [&] {
      int count = state.droppedLineCount;
      writeNote(context.report, count == 1 ? std::string("1 line that is not an entry was dropped")
                                           : std::to_string(count) + " lines that are not entries were dropped");
    });
  }
  std::string note = written ? "File was sorted" : "Can't write " + state.area.listPath;
  // A list the board changed meanwhile is no fault of the disk: the next
  // run takes it in.
  if (rewrite == ListRewrite::changed) note = state.area.listPath + " changed during the run: left for the next run";
  endArea(context, state, note);
}

}  // namespace

void maintainList(RunContext& context, FileArea area, std::string_view nextDirectory) {
  area.listPath = trim(area.listPath);
  area.directory = trim(area.directory);
  area.title = trim(area.title);
  if (area.listPath.empty() || area.directory.empty() || area.listPath[0] == '\0' || area.directory[0] == '\0') {
    return;
  }
  AreaState state;
  state.area = area;
  const std::string& listPath = state.area.listPath;

  trap(state, [&] { openAreaSection(context.report, listPath, state.area.directory); });
  if (!context.options.quiet) trap(state, [&] { showAreaRow(context.console, listPath, state.area.directory); });
  state.failureFlag = false;

  bool outside = false;
  trap(state, [&] {
    try {
      TextFile probe = openForAppending(context.paths, listPath);
      closeFile(probe);
    } catch (const LeadsOutside&) {
      outside = true;
      throw;
    }
  });
  if (outside) {
    leaveOutside(context, state);
    return;
  }
  TextFile list;
  if (!state.failureFlag) trap(state, [&] { list = openForReading(context.paths, listPath); });
  if (state.failureFlag) {
    endArea(context, state, "Can't find " + listPath);
    return;
  }
  state.listStamp = fileStamp(list.hostPath());
  std::uint64_t links = linkCount(list.hostPath());
  // The text as read is no longer than the file: every line loses its end
  // of line, or its leading blanks, for the separator it may gain.
  if (state.listStamp) reserveEntryText(state.entries, state.listStamp->size);
  if (context.options.deleteMissing && !context.options.skipMissing) {
    state.directoryMissing = !opensAsDirectory(context.paths, state.area.directory);
    state.directoryEmpty =
        !state.directoryMissing && !holdsListedFile(context.paths, state.area.directory, state.listStamp);
  }

  // The directory's listing is gathered while the entries are checked,
  // unless the area before has begun it already.
  if (!context.prefetch || context.prefetch->dosDirectory != state.area.directory) {
    gatherAhead(context, state.area.directory);
  }
  Reading reading = readEntries(context, state, list);
  trap(state, [&] { closeFile(list); });
  if (reading == Reading::tooLarge) {
    endArea(context, state, listPath + " Is Too Large To Process");
    return;
  }
  if (reading == Reading::unreadable) {
    // A list that cannot be read to its end is left as it is.
    endArea(context, state, "Can't read " + listPath);
    return;
  }

  compareDirectory(context, state, context.prefetch.get());
  std::string next = trim(nextDirectory);
  if (!next.empty()) gatherAhead(context, next);
  std::vector<std::string> header = buildHeaderBlock(context.site.boardName, state.area.title, state.area.uploads,
                                                     state.entryCount, state.offlineCount, state.byteTotal,
                                                     context.clock());
  sortEntries(state);
  trap(state, [&] { beginArea(context.newFiles, state.area.title); });
  ListRewrite rewrite = writeListFile(context.paths, state, header, context.newFiles, context.site.continuationMarker);
  if (rewrite == ListRewrite::written && links > 1) {
    // The rewrite is a new file: the list's other names still hold the old one.
    reportWarning(context.outcome, listPath,
                  "has " + std::to_string(links) + " links: the other names keep the old list");
  }
  finishArea(context, state, rewrite);
}

}  // namespace ordeline
