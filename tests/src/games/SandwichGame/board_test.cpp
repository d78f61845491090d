// The solver's model of a level and its search.

#include <gtest/gtest.h>

#include "src/games/SandwichGame/SandwichGame.h"

namespace {

using SandwichGame::Board;
using SandwichGame::FindWinningFlips;
using SandwichGame::Flip;
using SandwichGame::FlipResult;

TEST(SandwichBoard, FlipsByTheGamesRules) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    Flip flip;
    FlipResult result;
  };
  const Case cases[] = {
      {"onto a neighbour", {"FFB"}, {0, 0, 0, 1}, FlipResult::PLAY_ON},
      {"off the grid", {"FB"}, {0, 0, 0, -1}, FlipResult::REFUSED},
      {"onto an empty cell", {"FB", ".F"}, {0, 0, 1, 0}, FlipResult::REFUSED},
      {"from an empty cell", {".B", "FB"}, {0, 0, 1, 0}, FlipResult::REFUSED},
      {"two breads with stacks left", {"BBF"}, {0, 0, 0, 1}, FlipResult::LOSE},
      {"the merged stack cut off", {"FF.FF"}, {0, 1, 0, -1}, FlipResult::LOSE},
      {"another stack cut off", {"FFF", "F.."}, {0, 1, 0, -1}, FlipResult::LOSE},
      {"the last two breads", {"BB"}, {0, 1, 0, -1}, FlipResult::WIN},
      {"a last stack with one bread", {"BF"}, {0, 0, 0, 1}, FlipResult::LOSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board = Board::Parse(c.rows);
    const Board before = board;
    EXPECT_EQ(board.Apply(c.flip), c.result);
    if (c.result == FlipResult::REFUSED) {
      EXPECT_EQ(board, before);
    } else {
      EXPECT_EQ(board.StackCount(), before.StackCount() - 1);
    }
  }
}

TEST(SandwichBoard, TheMovingStackLandsUpsideDown) {
  // F onto B gives [B F]; that pair onto B gives [B F B]: bread at both ends.
  Board board = Board::Parse({"FBB"});
  ASSERT_EQ(board.Apply({0, 0, 0, 1}), FlipResult::PLAY_ON);
  EXPECT_EQ(board.At(0, 1), (SandwichGame::Pile{true, 1, true, false}));
  Board other = board;
  EXPECT_EQ(board.Apply({0, 1, 0, 1}), FlipResult::WIN) << "[B F] flipped onto B: B F B";
  EXPECT_EQ(other.Apply({0, 2, 0, -1}), FlipResult::WIN) << "B flipped onto [B F]: B F B";
  EXPECT_EQ(board.At(0, 2), (SandwichGame::Pile{true, 2, true, true}));
}

TEST(SandwichBoard, FindsAWinningSequenceOrNone) {
  struct Case {
    std::vector<std::string> rows;
    bool winnable;
  };
  const Case cases[] = {
      {{"BB"}, true},
      {{"FBB"}, true},
      {{"B.F", "BFF"}, true},
      {{"HBB", "L.C", "TLC"}, true},
      {{"LT.C", ".CBT", "TCBL", "LLTH"}, true},
      {{"BFB"}, false},           // the breads must meet, and the filling has nowhere else to go
      {{"B.", "FB"}, false},
      {{"B"}, false},             // one stack never ends
      {{"FFF", "F.F"}, false},    // no bread at all
      {{"BB.FF"}, false},         // cut off from the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rows));
    const Board start = Board::Parse(c.rows);
    const auto flips = FindWinningFlips(start);
    ASSERT_EQ(flips.has_value(), c.winnable);
    if (!flips) continue;
    EXPECT_EQ(flips->size(), static_cast<size_t>(start.StackCount() - 1));
    Board board = start;
    for (size_t i = 0; i < flips->size(); ++i)
      EXPECT_EQ(board.Apply((*flips)[i]), i + 1 == flips->size() ? FlipResult::WIN : FlipResult::PLAY_ON) << "flip " << i;
  }
}

TEST(SandwichBoard, TheSearchCountsWhatItMetOnTheWay) {
  struct Case {
    std::vector<std::string> rows;
    bool winnable;
    SandwichGame::SearchCounts counts;
  };
  // FBB: of the four opening flips three lose (two breads meet, or the
  // filling is cut off) and one goes on, whose board wins at once. BFB: both
  // breads must leave the bottom or cut the filling off: a dead end.
  const Case cases[] = {
      {{"FBB"}, true, {.boards = 2, .expanded = 2, .safeFlips = 1, .losingFlips = 3, .deadEnds = 0}},
      {{"BFB"}, false, {.boards = 1, .expanded = 1, .safeFlips = 2, .losingFlips = 2, .deadEnds = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rows));
    SandwichGame::SearchCounts counts{.boards = 99, .deadEnds = 99};  // a second search starts afresh
    EXPECT_EQ(FindWinningFlips(Board::Parse(c.rows), &counts).has_value(), c.winnable);
    EXPECT_EQ(counts.boards, c.counts.boards);
    EXPECT_EQ(counts.expanded, c.counts.expanded);
    EXPECT_EQ(counts.safeFlips, c.counts.safeFlips);
    EXPECT_EQ(counts.losingFlips, c.counts.losingFlips);
    EXPECT_EQ(counts.deadEnds, c.counts.deadEnds);
  }
}

}  // namespace
