// Whole runs over randomised boards: without /D no entry that a list file
// holds is lost, and a second run leaves the entries as the first left them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/list_model.h"
#include "support/random_board.h"

namespace ordeline {
namespace {

using testing::Board;
using testing::BoardPlan;
using testing::BoardShape;
using testing::ListState;
using testing::ModelSwitches;
using testing::RunExpectation;

bool has(const std::vector<std::string>& switches, const std::string& one) {
  return std::find(switches.begin(), switches.end(), one) != switches.end();
}

// Why a list's entries can still change in a second run although the
// first lost nothing; empty when they must stay exactly as they are.
std::string stillSettling(const BoardPlan& plan, const std::string& list) {
  auto sameList = [&](const testing::PlannedArea& area) { return area.listPath == list; };
  if (std::count_if(plan.runOrder.begin(), plan.runOrder.end(), sameList) > 1) {
    return "checked against two directories: what one area marks, the other restores";
  }
  return {};
}

TEST(NoEntryLost, RandomBoardsKeepEveryEntryThroughTwoRuns) {
  const std::vector<std::vector<std::string>> switchSets = {{}, {"/Q"}, {"/S"}, {"/A"}, {"/A", "/Q"}, {"/S", "/A"}};
  int entriesRead = 0;
  int listsCompared = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    BoardPlan plan = testing::planBoard(seed, BoardShape{});
    Board board;
    testing::writeBoard(board, plan);
    const std::vector<std::string>& switches = switchSets[seed % switchSets.size()];
    ModelSwitches model{has(switches, "/S"), has(switches, "/A")};

    RunExpectation first = testing::expectRun(plan, testing::readLists(board, plan), model);
    testing::RunResult run = board.run(switches);
    // Lists not found and directories that are out, as the board has them.
    EXPECT_EQ(run.status, first.status());
    EXPECT_EQ(run.err, first.errors);
    ListState afterFirst = testing::readLists(board, plan);
    EXPECT_EQ(testing::listFaults(plan, first, afterFirst), "");
    for (const auto& [list, area] : first.first) entriesRead += static_cast<int>(area.read.size());

    RunExpectation second = testing::expectRun(plan, afterFirst, model);
    run = board.run(switches);
    EXPECT_EQ(run.status, second.status());
    EXPECT_EQ(run.err, second.errors);
    ListState afterSecond = testing::readLists(board, plan);
    EXPECT_EQ(testing::listFaults(plan, second, afterSecond), "");

    for (const auto& [list, area] : second.last) {
      SCOPED_TRACE(list);
      std::string before = testing::parseWritten(afterFirst.at(list).value_or("")).body;
      std::string after = testing::parseWritten(afterSecond.at(list).value_or("")).body;
      if (stillSettling(plan, list).empty()) {
        EXPECT_EQ(after, before);
        ++listsCompared;
      }
    }
  }
  // The boards are not so tame that the checks above hold trivially.
  EXPECT_GT(entriesRead, 1000);
  EXPECT_GT(listsCompared, 100);
}

}  // namespace
}  // namespace ordeline
