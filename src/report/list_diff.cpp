#include "report/list_diff.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

namespace ordeline {

namespace {

constexpr long contextLines = 1;

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The comparison works on numbers: one per distinct line, and one for every
// "Last updated" line, so that a new date alone is no change.
struct NumberedLines {
  std::vector<int> before;
  std::vector<int> after;
};

NumberedLines numberLines(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after,
                          std::string_view lead) {
  std::unordered_map<std::string_view, int> numbers;
  numbers.reserve(before.size() + after.size());
  auto number = [&](std::string_view line) {
    if (line.starts_with(lead)) return 0;
    return numbers.try_emplace(line, static_cast<int>(numbers.size()) + 1).first->second;
  };
  NumberedLines numbered;
  numbered.before.reserve(before.size());
  numbered.after.reserve(after.size());
  for (std::string_view line : before) numbered.before.push_back(number(line));
  for (std::string_view line : after) numbered.after.push_back(number(line));
  return numbered;
}

// Myers' O(ND) comparison in linear space: each stretch is split where the
// shortest edit paths from both of its ends meet, and the lines outside the
// common subsequence are marked. A stretch that needs more than costLimit
// edits is split at the furthest point either end has reached instead: its
// diff may be longer than the shortest, but a list that changed throughout
// (a first sort) is still compared in bounded time.
struct Comparison {
  const int* a = nullptr;
  const int* b = nullptr;
  std::vector<char> aChanged;
  std::vector<char> bChanged;
  // The furthest x reached on each diagonal x - y, from the start and from
  // the end; diagonal d is at index d + offset.
  std::vector<long> forward;
  std::vector<long> backward;
  long offset = 0;
  long costLimit = 0;
};

struct Split {
  long x;
  long y;
};

Split findSplit(Comparison& c, long xoff, long xlim, long yoff, long ylim) {
  long* fd = c.forward.data() + c.offset;
  long* bd = c.backward.data() + c.offset;
  const long dmin = xoff - ylim;
  const long dmax = xlim - yoff;
  const long fmid = xoff - yoff;
  const long bmid = xlim - ylim;
  long fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
  const bool odd = ((fmid - bmid) & 1) != 0;
  fd[fmid] = xoff;
  bd[bmid] = xlim;
  for (long cost = 1;; ++cost) {
    if (fmin > dmin) {
      fd[--fmin - 1] = -1;
    } else {
      ++fmin;
    }
    if (fmax < dmax) {
      fd[++fmax + 1] = -1;
    } else {
      --fmax;
    }
    for (long d = fmax; d >= fmin; d -= 2) {
      long below = fd[d - 1], above = fd[d + 1];
      long x = below >= above ? below + 1 : above;
      long y = x - d;
      while (x < xlim && y < ylim && c.a[x] == c.b[y]) ++x, ++y;
      fd[d] = x;
      if (odd && bmin <= d && d <= bmax && bd[d] <= x) return {x, y};
    }
    if (bmin > dmin) {
      bd[--bmin - 1] = LONG_MAX;
    } else {
      ++bmin;
    }
    if (bmax < dmax) {
      bd[++bmax + 1] = LONG_MAX;
    } else {
      --bmax;
    }
    for (long d = bmax; d >= bmin; d -= 2) {
      long below = bd[d - 1], above = bd[d + 1];
      long x = below < above ? below : above - 1;
      long y = x - d;
      while (x > xoff && y > yoff && c.a[x - 1] == c.b[y - 1]) --x, --y;
      bd[d] = x;
      if (!odd && fmin <= d && d <= fmax && x <= fd[d]) return {x, y};
    }
    if (cost < c.costLimit) continue;

    // Too costly: the point furthest from the start that the forward paths
    // reached, or the one furthest from the end of the backward paths.
    long forwardBest = -1, forwardX = xoff;
    for (long d = fmax; d >= fmin; d -= 2) {
      long x = std::min(fd[d], xlim);
      long y = x - d;
      if (y > ylim) x = ylim + d, y = ylim;
      if (x + y > forwardBest) forwardBest = x + y, forwardX = x;
    }
    long backwardBest = LONG_MAX, backwardX = xlim;
    for (long d = bmax; d >= bmin; d -= 2) {
      long x = std::max(xoff, bd[d]);
      long y = x - d;
      if (y < yoff) x = yoff + d, y = yoff;
      if (x + y < backwardBest) backwardBest = x + y, backwardX = x;
    }
    if ((xlim + ylim) - backwardBest < forwardBest - (xoff + yoff)) return {forwardX, forwardBest - forwardX};
    return {backwardX, backwardBest - backwardX};
  }
}

void compare(Comparison& c, long xoff, long xlim, long yoff, long ylim) {
  for (;;) {
    while (xoff < xlim && yoff < ylim && c.a[xoff] == c.b[yoff]) ++xoff, ++yoff;
    while (xlim > xoff && ylim > yoff && c.a[xlim - 1] == c.b[ylim - 1]) --xlim, --ylim;
    if (xoff == xlim) {
      std::fill(c.bChanged.begin() + yoff, c.bChanged.begin() + ylim, 1);
      return;
    }
    if (yoff == ylim) {
      std::fill(c.aChanged.begin() + xoff, c.aChanged.begin() + xlim, 1);
      return;
    }
    Split split = findSplit(c, xoff, xlim, yoff, ylim);
    // The second part in this loop: a run of costly splits goes no deeper.
    compare(c, xoff, split.x, yoff, split.y);
    xoff = split.x;
    yoff = split.y;
  }
}

// Lines before[oldAt, oldAt + oldCount) gave way to after[newAt, newAt + newCount).
struct Change {
  long oldAt;
  long oldCount;
  long newAt;
  long newCount;
};

std::vector<Change> changesOf(const NumberedLines& numbered) {
  const long n = static_cast<long>(numbered.before.size());
  const long m = static_cast<long>(numbered.after.size());
  Comparison c;
  c.a = numbered.before.data();
  c.b = numbered.after.data();
  c.aChanged.assign(static_cast<std::size_t>(n), 0);
  c.bChanged.assign(static_cast<std::size_t>(m), 0);
  c.offset = m + 1;
  c.forward.assign(static_cast<std::size_t>(n + m + 3), 0);
  c.backward.assign(static_cast<std::size_t>(n + m + 3), 0);
  // About the square root of the lines, and never below 1024.
  c.costLimit = 1024;
  while (c.costLimit * c.costLimit < n + m) c.costLimit *= 2;
  compare(c, 0, n, 0, m);

  std::vector<Change> changes;
  long i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && !c.aChanged[i] && !c.bChanged[j]) {
      ++i, ++j;
      continue;
    }
    Change change{i, 0, j, 0};
    while (i < n && c.aChanged[i]) ++i, ++change.oldCount;
    while (j < m && c.bChanged[j]) ++j, ++change.newCount;
    changes.push_back(change);
  }
  return changes;
}

// A hunk's range as diff -u writes it: a range of one line is its number
// alone, an empty one is named by the line before it.
std::string range(long start, long count) {
  if (count == 1) return std::to_string(start + 1);
  return std::to_string(count == 0 ? start : start + 1) + "," + std::to_string(count);
}

void appendLines(std::string& text, char mark, const std::vector<std::string_view>& lines, long from, long to) {
  for (long k = from; k < to; ++k) {
    text += mark;
    text.append(lines[static_cast<std::size_t>(k)]);
    text += '\n';
  }
}

}  // namespace

std::string listDiff(std::string_view oldText, std::string_view newText, std::string_view dosPath,
                     std::string_view hostPath, std::string_view dateLineLead) {
  std::vector<std::string_view> before = splitLines(oldText);
  std::vector<std::string_view> after = splitLines(newText);
  std::vector<Change> changes = changesOf(numberLines(before, after, dateLineLead));
  if (changes.empty()) return {};

  std::string text;
  text.append("--- ").append(dosPath).append(" (").append(hostPath).append(")\n");
  text.append("+++ ").append(dosPath).append(" (new)\n");
  const long oldSize = static_cast<long>(before.size());
  for (std::size_t first = 0; first < changes.size();) {
    // Changes no more than twice the context apart share a hunk.
    std::size_t last = first;
    while (last + 1 < changes.size() &&
           changes[last + 1].oldAt - (changes[last].oldAt + changes[last].oldCount) <= 2 * contextLines) {
      ++last;
    }
    const Change& opening = changes[first];
    const Change& closing = changes[last];
    long lead = std::min(contextLines, opening.oldAt);
    long oldEnd = closing.oldAt + closing.oldCount;
    long trail = std::min(contextLines, oldSize - oldEnd);
    long oldStart = opening.oldAt - lead;
    long newStart = opening.newAt - lead;
    long newEnd = closing.newAt + closing.newCount;
    text.append("@@ -").append(range(oldStart, oldEnd + trail - oldStart));
    text.append(" +").append(range(newStart, newEnd + trail - newStart)).append(" @@\n");
    // Lines that count as equal are shown as they were.
    appendLines(text, ' ', before, oldStart, opening.oldAt);
    for (std::size_t k = first; k <= last; ++k) {
      const Change& change = changes[k];
      appendLines(text, '-', before, change.oldAt, change.oldAt + change.oldCount);
      appendLines(text, '+', after, change.newAt, change.newAt + change.newCount);
      long equalEnd = k < last ? changes[k + 1].oldAt : oldEnd + trail;
      appendLines(text, ' ', before, change.oldAt + change.oldCount, equalEnd);
    }
    first = last + 1;
  }
  return text;
}

void showListDiffs(Console& console, const std::vector<std::string>& diffs) {
  for (std::string_view diff : diffs) {
    for (std::size_t end; (end = diff.find('\n')) != std::string_view::npos; diff.remove_prefix(end + 1)) {
      showLine(console, diff.substr(0, end));
    }
  }
}

void keepLine(ListCopy& copy, std::string_view line) noexcept {
  if (copy.lost) return;
  try {
    copy.text.append(line);
    copy.text += '\n';
  } catch (...) {
    copy.lost = true;
    std::string().swap(copy.text);
  }
}

}  // namespace ordeline
