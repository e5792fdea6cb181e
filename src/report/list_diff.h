#pragma once

// What a rewrite changed in a list file, as a unified diff for --diff.

#include <string>
#include <string_view>
#include <vector>

#include "dos/console.h"

namespace ordeline {

// The unified diff, with one line of context, from a list's text as it was
// to its text as the run wrote it. Lines end at LF, a CR before it dropped;
// two lines that both begin with `dateLineLead` (a header's "Last updated"
// line) count as equal.
// Empty when nothing else differs. Otherwise "--- " + dosPath + " (" +
// hostPath + ")", "+++ " + dosPath + " (new)" and the hunks, each line
// ended by LF. Lines stay the bytes they are (code page 437).
std::string listDiff(std::string_view oldText, std::string_view newText, std::string_view dosPath,
                     std::string_view hostPath, std::string_view dateLineLead);

// The diffs, a console line for each of their lines.
void showListDiffs(Console& console, const std::vector<std::string>& diffs);

// A list's text kept as the run reads or writes it, for its diff: each line
// ended by LF. Without memory for it the copy is given up (`lost`), not the
// list.
struct ListCopy {
  std::string text;
  bool lost = false;
};

void keepLine(ListCopy& copy, std::string_view line) noexcept;

}  // namespace ordeline
