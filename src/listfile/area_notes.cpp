/*
 * Sends an area's notes to the status report, or queues them in the area's state until they are
 * released or dropped.
 */
#include "listfile/area_notes.h"

#include <utility>

#include "report/status_report.h"

namespace ordeline {

void noteArea(AreaContext& context, AreaState& state, std::string text) {
  if (state.holdingNotes) {
    state.heldNotes.push_back(std::move(text));
    return;
  }
  writeOrLose(context.report, context.outcome, [&] { writeNote(context.report, text); });
}

void releaseNotes(AreaContext& context, AreaState& state) {
  // Cleared first: otherwise noteArea would append to heldNotes while the loop walks it.
  state.holdingNotes = false;
  for (std::string& text : state.heldNotes) noteArea(context, state, std::move(text));
  state.heldNotes.clear();
}

void dropNotes(AreaState& state) {
  state.holdingNotes = false;
  state.heldNotes.clear();
}

}  // namespace ordeline
