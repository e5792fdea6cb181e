// The entries' texts, held back to back in one buffer.
#include "listfile/area_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listfile/list_writer.h"

namespace ordeline {
namespace {

std::vector<std::string> textsOf(const AreaState& state) {
  std::vector<std::string> texts;
  for (int k = 1; k <= state.entryCount; ++k) texts.emplace_back(entryAt(state.entries, static_cast<std::size_t>(k)));
  return texts;
}

// Far past the room reserved for them, entries and the continuation texts
// joined to the last of them keep every byte, whatever moved the buffer.
TEST(ListEntries, TextsSurviveTheBufferGrowingPastItsReserve) {
  AreaState state;
  reserveEntryText(state.entries, 40);
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 false positive inside char_traits.h
#endif
    std::string line = "F" + std::to_string(i) + ".ZIP " + std::string(static_cast<std::size_t>(i % 50), 'x');
#pragma GCC diagnostic pop
    addEntry(state.entries, line);
    ++state.entryCount;
    for (int piece = 0; piece < i % 4; ++piece) {
      std::string text = piece == 1 ? "" : "more " + std::to_string(piece);
      appendContinuation(state.entries, text);
      line += continuationSeparator + text;
    }
    expected.push_back(line);
  }
  EXPECT_EQ(textsOf(state), expected);
}

// Once sorted, the last slot may hold a text from the buffer's middle: a
// continuation joined to it must neither spill into the entry after it
// nor lose what it held.
TEST(ListEntries, ContinuationOfASortedLastEntry) {
  AreaState state;
  for (const char* line : {"ZOO.ZIP one", "ABC.ZIP two", "MID.ZIP"}) {
    addEntry(state.entries, line);
    ++state.entryCount;
  }
  sortEntries(state);
  appendContinuation(state.entries, "zoo's continuation");
  addEntry(state.entries, "NEW.ZIP");
  ++state.entryCount;
  EXPECT_EQ(textsOf(state), (std::vector<std::string>{"ABC.ZIP two", "MID.ZIP",
                                                      "ZOO.ZIP one" + std::string(1, continuationSeparator) +
                                                          "zoo's continuation",
                                                      "NEW.ZIP"}));
}

}  // namespace
}  // namespace ordeline
