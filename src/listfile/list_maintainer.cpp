#include "listfile/list_maintainer.h"

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "listfile/area_notes.h"
#include "listfile/area_state.h"
#include "listfile/directory_compare.h"
#include "listfile/entry_start.h"
#include "listfile/entry_verifier.h"
#include "listfile/list_writer.h"
#include "listfile/new_files.h"
#include "listing/list_directory.h"
#include "text/failure.h"
#include "dos/host_user.h"
#include "dos/leads_outside.h"
#include "text/text.h"
#include "dos/file_rules.h"
#include "dos/text_file.h"
#include "report/list_diff.h"
#include "report/run_outcome.h"
#include "report/status_report.h"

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
// lines joined to their entry. A list found too large is read on to its
// end, only to count its entry lines: the count is what the run says of it.
// `unread` gets the failure that ended an unreadable list. With `copy`,
// every line read is kept there.
Reading readEntries(AreaContext& context, AreaState& state, TextFile& list, std::optional<Failure>& unread,
                    ListCopy* copy) {
  // One buffer for all lines: the entries take a copy of what they keep.
  std::string line;
  bool tooLarge = false;
  for (;;) {
    try {
      if (atEnd(list)) return tooLarge ? Reading::tooLarge : Reading::finished;
      readLineInto(list, line);
      if (copy != nullptr) keepLine(*copy, line);
    } catch (const Failure& failure) {
      unread = failure;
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
    if (!continuation && ++state.entryLineCount >= context.settings.entryLimit) tooLarge = true;
    if (tooLarge) continue;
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
        trap([&] { state.byteTotal += entrySize(line); });
        state.lastEntryDropped = false;
      }
    } catch (const std::bad_alloc&) {
      // An entry that cannot be held must not vanish from a rewritten list.
      tooLarge = true;
      continue;
    }
  }
}

// Begins gathering a directory for its listing in place of what was
// gathered before. Without memory for it the listing gathers it itself.
void gatherAhead(AreaContext& context, std::string_view directory) noexcept {
  try {
    if (!context.gathering) context.gathering = std::make_unique<DirectoryGathering>();
    context.gathering->start(context.paths, directory, context.settings.dateOrder);
  } catch (const std::bad_alloc&) {
    context.gathering.reset();
  }
}

// However the area ends, a _1.2 that a DOS program left goes with it.
void endArea(AreaContext& context, AreaState& state, const std::string& note) {
  trap([&] { removeStaleListing(context.paths); });
  noteArea(context, state, note);
  writeOrLose(context.report, context.outcome, [&] { closeAreaSection(context.report); });
}

// Why a list is left as it was: its section's note, and its line on
// standard error after the path.
struct ListLeft {
  std::string note;
  std::string problem;
};

void leaveAsItIs(AreaContext& context, AreaState& state, const ListLeft& left) {
  endArea(context, state, left.note);
  reportProblem(context.outcome, state.area.listPath, left.problem);
  ++context.outcome.notMaintained;
}

std::string entriesText(int count) { return count == 1 ? "1 entry" : std::to_string(count) + " entries"; }

// The probe for writing failed.
ListLeft unwritable(AreaContext& context, const std::string& listPath, const Failure& failure) {
  using Kind = Failure::Kind;
  if (failure.kind == Kind::readOnly) return {listPath + " is read-only: left as it is", "read-only: left as it is"};
  if (failure.kind == Kind::notAFile) return {"Can't find " + listPath, "not found (" + failure.reason + "): left as it is"};
  // A list that is not there and may not be created is not found.
  if (failure.kind == Kind::notFound || !ownerName(context.paths, listPath)) {
    return {"Can't find " + listPath, "not found: left as it is"};
  }
  return {listPath + " cannot be written: left as it is",
          "cannot be written (" + reasonInWords(failure, context.paths, listPath) + "): left as it is"};
}

ListLeft unreadable(AreaContext& context, const std::string& listPath, const Failure& failure) {
  return {"Can't read " + listPath,
          "cannot be read (" + reasonInWords(failure, context.paths, listPath) + "): left as it is"};
}

ListLeft tooLargeList(AreaContext& context, const AreaState& state) {
  int count = state.entryLineCount;
  // Short of the limit, it was memory that ran out.
  std::string why = count >= context.settings.entryLimit ? ", EntryLimit is " + std::to_string(context.settings.entryLimit)
                                                     : ", more than memory holds";
  return {state.area.listPath + " Is Too Large To Process", entriesText(count) + why + ": left as it is"};
}

// The probe: a missing list is created in its directory (as an empty
// one), then the list is opened for reading. Nothing when both went well.
std::optional<ListLeft> openList(AreaContext& context, const std::string& listPath, TextFile& list) {
  try {
    TextFile probe = openForAppending(context.paths, listPath);
    closeFile(probe);
  } catch (const Failure& failure) {
    // Someone's link to a file that is not the board's: never written.
    if (leadsOutside(failure)) {
      return ListLeft{listPath + " leads outside the board: left as it is", "leads outside the board: left as it is"};
    }
    return unwritable(context, listPath, failure);
  }
  try {
    list = openForReading(context.paths, listPath);
  } catch (const Failure& failure) {
    return unreadable(context, listPath, failure);
  }
  return std::nullopt;
}

// The folder that a list's rewrite writes its new file in.
std::string folderOf(const std::string& listPath) {
  std::size_t cut = listPath.find_last_of("\\/");
  if (cut != std::string::npos) return listPath.substr(0, cut + 1);
  if (listPath.size() >= 2 && listPath[1] == ':') return listPath.substr(0, 2);
  return ".";
}

// An area directory that is out is a problem of the night only where it
// cost the list something: entries whose file was not found there.
void reportOutage(AreaContext& context, const AreaState& state) {
  if (!state.directoryMissing && !state.directoryEmpty) return;
  bool skipping = context.settings.skipMissing;
  int count = skipping ? state.skippedCount : state.offlineCount;
  if (count == 0) return;
  std::string done = skipping ? (count == 1 ? " left as it is" : " left as they are")
                              : context.settings.deleteMissing ? " marked, nothing deleted" : " marked";
  reportProblem(context.outcome, state.area.directory, "not there: " + entriesText(count) + done);
}

// The diff of a list just rewritten, against the list as read; nothing for
// a list that changed only in its date. Only the diff is kept.
void keepDiff(AreaContext& context, const std::string& listPath, const std::string& hostPath, ListCopy& oldCopy,
              ListCopy& newCopy) {
  // Without memory for the comparison the list stays rewritten; its diff
  // says that it is missing.
  bool made = false;
  try {
    if (!oldCopy.lost && !newCopy.lost) {
      std::string diff = listDiff(oldCopy.text, newCopy.text, listPath, hostPath, lastUpdatedLead());
      if (!diff.empty()) context.listDiffs.push_back(std::move(diff));
      made = true;
    }
  } catch (const std::bad_alloc&) {
  }
  oldCopy = {};
  newCopy = {};
  if (made) return;
  try {
    context.listDiffs.push_back(listPath + ": no diff: out of memory\n");
  } catch (const std::bad_alloc&) {
  }
}

// A list that a link takes out of the board is never written: whoever
// planted the link gets nothing written where it points.
void finishArea(AreaContext& context, AreaState& state, ListRewrite rewrite) {
  const std::string& listPath = state.area.listPath;
  if (rewrite == ListRewrite::changed) {
    // A list the board changed meanwhile is no fault of the disk: the next
    // run takes it in.
    leaveAsItIs(context, state, {listPath + " changed during the run: left for the next run",
                                 "changed during the run: left for the next run"});
    return;
  }
  if (rewrite == ListRewrite::failed) {
    std::string why = state.rewriteFailure ? reasonInWords(*state.rewriteFailure, context.paths, folderOf(listPath))
                                           : std::string("the rewrite failed");
    leaveAsItIs(context, state, {"Can't write " + listPath, "cannot be written (" + why + "): the old list is kept"});
    return;
  }
  if (state.droppedLineCount > 0) {
    int count = state.droppedLineCount;
    noteArea(context, state, count == 1 ? std::string("1 line that is not an entry was dropped")
                                        : std::to_string(count) + " lines that are not entries were dropped");
  }
  endArea(context, state, "File was sorted");
  RunOutcome& outcome = context.outcome;
  outcome.marked += state.markedCount;
  outcome.restored += state.restoredCount;
  outcome.deleted += state.deletedCount;
  outcome.added += state.addedCount;
  reportOutage(context, state);
}

}  // namespace

void maintainList(AreaContext& context, FileArea area, std::string_view nextDirectory) {
  area.listPath = trim(area.listPath);
  area.directory = trim(area.directory);
  area.title = trim(area.title);
  if (area.listPath.empty() || area.directory.empty() || area.listPath[0] == '\0' || area.directory[0] == '\0') {
    return;
  }
  AreaState state;
  state.area = area;
  const std::string& listPath = state.area.listPath;

  ++context.outcome.lists;
  // A report that cannot be written loses its lines, not the list's maintenance.
  writeOrLose(context.report, context.outcome, [&] { openAreaSection(context.report, listPath, state.area.directory); });
  if (!context.settings.quiet) trap([&] { showAreaRow(context.console, listPath, state.area.directory); });

  TextFile list;
  if (std::optional<ListLeft> left = openList(context, listPath, list)) {
    leaveAsItIs(context, state, *left);
    return;
  }
  std::uint64_t links = 0;
  state.listStamp = fileStamp(context.paths.disk(), list.hostPath(), &links);
  std::string hostPath;
  if (context.settings.keepDiffs) hostPath = list.hostPath();
  // The text as read is no longer than the file: every line loses its end
  // of line, or its leading blanks, for the separator it may gain.
  if (state.listStamp) reserveEntryText(state.entries, state.listStamp->size);
  // Every area's directory is looked at: one that is out (a disc, a share)
  // marks the entries rather than losing them, whatever the switches.
  state.directoryMissing = !opensAsDirectory(context.paths, state.area.directory);
  if (context.settings.deleteMissing && !context.settings.skipMissing) {
    state.directoryEmpty =
        !state.directoryMissing && !holdsListedFile(context.paths, state.area.directory, state.listStamp);
  }

  // The directory's listing is gathered while the entries are checked,
  // unless the area before has begun it already.
  if (!context.gathering || context.gathering->directory() != state.area.directory) {
    gatherAhead(context, state.area.directory);
  }
  state.holdingNotes = true;
  std::optional<Failure> unread;
  // With --diff the list as read is kept until its rewrite is compared with it.
  ListCopy oldCopy;
  Reading reading = readEntries(context, state, list, unread, context.settings.keepDiffs ? &oldCopy : nullptr);
  trap([&] { closeFile(list); });
  if (reading != Reading::finished) {
    // A list that is left as it is gets its one note only.
    dropNotes(state);
    leaveAsItIs(context, state, reading == Reading::tooLarge ? tooLargeList(context, state)
                                                             : unreadable(context, listPath, *unread));
    return;
  }
  releaseNotes(context, state);

  compareDirectory(context, state, context.gathering.get());
  std::string next = trim(nextDirectory);
  if (!next.empty()) gatherAhead(context, next);
  std::vector<std::string> header = buildHeaderBlock(context.settings.boardName, state.area.title, state.area.uploads,
                                                     state.entryCount, state.offlineCount, state.byteTotal,
                                                     context.clock());
  sortEntries(state);
  trap([&] { beginArea(context.newFiles, state.area.title); });
  // The new list is kept as written, for its diff.
  ListCopy newCopy;
  ListRewrite rewrite = writeListFile(context.paths, state, header, context.newFiles, context.settings.continuationMarker,
                                      context.settings.keepDiffs ? &newCopy : nullptr);
  if (context.settings.keepDiffs && rewrite == ListRewrite::written) keepDiff(context, listPath, hostPath, oldCopy, newCopy);
  if (rewrite == ListRewrite::written && links > 1) {
    // The rewrite is a new file: the list's other names still hold the old one.
    reportWarning(context.outcome, listPath,
                  "has " + std::to_string(links) + " links: the other names keep the old list");
  }
  finishArea(context, state, rewrite);
}

}  // namespace ordeline
