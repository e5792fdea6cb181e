#pragma once

// Randomised boards for whole-run property tests: a few forums with uploads
// lists and area list files, list files full of the things that real lists
// hold (foreign headers, odd entry lines, continuation lines with and
// without "|", dropped lines), directories with present, missing and
// unlisted files. Everything follows from the seed, and the runs' expected
// outcome follows from the plan through the list model alone.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/list_model.h"

namespace ordeline::testing {

struct BoardShape {
  int minForums = 1;
  int maxForums = 4;
  int minEntries = 0;  // per list file
  int maxEntries = 40;
  bool areaLists = true;  // forums with area list files, shared lists
  bool oddities = true;   // odd names and entry lines, foreign headers, dropped lines
};

// A file of an area directory, made sparse with the given date.
struct DatedFile {
  std::string path;  // relative to the board, '/' separated
  std::uint64_t size = 0;
  int year = 0;
  int month = 0;
  int day = 0;
};

// One maintenance of the run: a list file over a directory.
struct PlannedArea {
  std::string listPath;  // relative to the board, '/' separated
  std::string directory;
};

struct BoardPlan {
  std::vector<std::string> forumRecords;
  std::map<std::string, std::string> texts;  // settings, area lists and list files: path and bytes
  std::vector<DatedFile> dated;
  std::set<std::string> folders;
  std::vector<PlannedArea> runOrder;  // as the forum table and the area list files give it
  std::set<std::string> lists;        // every list file that something names
};

BoardPlan planBoard(std::uint32_t seed, const BoardShape& shape);
void writeBoard(Board& board, const BoardPlan& plan);

// The bytes of every list file of the plan; nullopt for a missing one.
using ListState = std::map<std::string, std::optional<std::string>>;
ListState readLists(const Board& board, const BoardPlan& plan);

struct RunExpectation {
  ListState after;                          // as the run leaves the lists, rewritten ones in model form
  std::map<std::string, ModelArea> last;    // each rewritten list's last maintenance
  std::map<std::string, ModelArea> first;   // each maintained list's first maintenance
  std::string errors;                       // standard error: a line per problem, in the run's order
  int status() const { return errors.empty() ? 0 : 1; }
};

// What one run does to lists that hold `before`.
RunExpectation expectRun(const BoardPlan& plan, const ListState& before, ModelSwitches switches);

// Empty when `bytes` is what the run was expected to leave in one list file:
// every entry that its rewrite read is there with what marking and
// restoring leave alone, and the whole list is as the model has it.
// Otherwise what is wrong.
std::string listFault(const std::string& list, const RunExpectation& expected, const std::optional<std::string>& bytes);

// The same for every list of the plan: one line per list that is wrong.
std::string listFaults(const BoardPlan& plan, const RunExpectation& expected, const ListState& actual);

}  // namespace ordeline::testing
