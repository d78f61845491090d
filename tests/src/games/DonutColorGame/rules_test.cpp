// The rules as plain data: where a dropped donut lands, the win test and
// the breadth-first search the solver plays.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/games/DonutColorGame/DonutColorGame.h"

namespace {

using DonutColorGame::Board;
using DonutColorGame::Move;
using Pegs = std::vector<std::vector<int>>;

struct MoveCase {
  std::string name;
  Pegs start;
  Move move;
  // Tells whether there was a donut to lift and a peg to tap, not whether the board changed: a
  // donut sent back from a full peg still counts as an applied move.
  bool applied;
  Pegs after;
};

TEST(DonutColorRules, AMoveLandsWhereTheTapSendsIt) {
  const std::vector<MoveCase> cases = {
      {"onto an empty peg", {{0, 1}, {}}, {0, 1}, true, {{0}, {1}}},
      {"onto a peg with room, whatever its colour", {{0, 1}, {0, 0, 0}}, {0, 1}, true, {{0}, {0, 0, 0, 1}}},
      {"onto a full peg: back to its own", {{0, 1}, {0, 0, 0, 0}}, {0, 1}, true, {{0, 1}, {0, 0, 0, 0}}},
      {"onto its own peg: lifted and dropped again", {{2, 1}, {}}, {0, 0}, true, {{2, 1}, {}}},
      {"onto its own full peg", {{1, 1, 1, 2}, {}}, {0, 0}, true, {{1, 1, 1, 2}, {}}},
      {"from an empty peg: nothing to lift", {{}, {1}}, {0, 1}, false, {{}, {1}}},
      {"to a peg that does not exist", {{1}, {}}, {0, 2}, false, {{1}, {}}},
      {"from a peg that does not exist", {{1}, {}}, {-1, 0}, false, {{1}, {}}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board(c.start);
    EXPECT_EQ(board.Apply(c.move), c.applied);
    EXPECT_EQ(board.Pegs(), c.after);
  }
}

TEST(DonutColorRules, DropTargetOnlyLooksAtTheTappedPegsCount) {
  // The arguments are the tapped peg, the peg the donut came from and the number of donuts on the
  // tapped peg. A count up to 3 leaves room for a fourth, so peg 3 takes it; from 4 on the donut
  // returns to peg 1.
  EXPECT_EQ(DonutColorGame::DropTarget(3, 1, 0), 3);
  EXPECT_EQ(DonutColorGame::DropTarget(3, 1, 3), 3);
  EXPECT_EQ(DonutColorGame::DropTarget(3, 1, 4), 1);
  EXPECT_EQ(DonutColorGame::DropTarget(3, 1, 5), 1) << "an over-full peg sends the donut back too";
  EXPECT_EQ(DonutColorGame::DropTarget(1, 1, 2), 1);
}

struct WinCase {
  std::string name;
  Pegs pegs;
  // Compared with the number of filled pegs. The split case fills three pegs for two colours and
  // loses, while the lone mixed peg matches its count of 1 and loses for being mixed.
  int totalColor;
  bool won;
};

TEST(DonutColorRules, WonWhenEachColourHasOnePegAndTheCountMatches) {
  const std::vector<WinCase> cases = {
      {"three colours on five pegs, two empty", {{0, 0, 0}, {}, {1, 1, 1, 1}, {}, {2, 2}}, 3, true},
      {"three single-coloured pegs and a mixed one", {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {}}, 3, false},
      {"one colour split over two pegs", {{0, 0}, {0, 0}, {1, 1, 1, 1}, {}}, 2, false},
      {"fewer filled pegs than the level's colours", {{0, 0, 0, 0}, {}, {}}, 2, false},
      {"a mixed peg alone", {{0, 1}, {}}, 1, false},
      {"nothing at all with no colours", {{}, {}}, 0, true},
  };
  for (const WinCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Board(c.pegs).IsWon(c.totalColor), c.won);
  }
}

TEST(DonutColorRules, APegIsGatheredOnlyWithEveryDonutOfItsColour) {
  // Colour 1 fills peg 2 entirely and is still not gathered, because one more lies in the mixed
  // peg 3; the test has to look beyond the peg itself.
  const Board board({{0, 0}, {0}, {1, 1, 1}, {2, 1}, {}});
  EXPECT_FALSE(board.IsGathered(0)) << "another 0 stands on peg 1";
  EXPECT_FALSE(board.IsGathered(2)) << "a 1 stands on peg 3";
  EXPECT_FALSE(board.IsGathered(3)) << "mixed";
  EXPECT_FALSE(board.IsGathered(4)) << "empty";
  // The single 2 counts as gathered, since a peg need not be full, and the empty peg adds nothing.
  EXPECT_EQ(Board({{0, 0}, {1, 1, 1}, {}, {2}}).GatheredCount(), 3);
}

TEST(DonutColorRules, TheSearchRejectsBoardsItCannotHold) {
  // This board, with one single-coloured peg for one colour, would pass the win test, as would the
  // eleven empty pegs with no colours below. Getting no plan shows that the size limits are
  // checked before the win.
  EXPECT_FALSE(DonutColorGame::FindWinningMoves(Board({{0, 0, 0, 0, 0}, {}}), 1).has_value()) << "an over-full peg";
  EXPECT_FALSE(DonutColorGame::FindWinningMoves(Board({{0, 1, 2, 3}, {4, 5, 6, 7}, {}}), 8).has_value())
      << "more colours than the search holds";
  EXPECT_FALSE(DonutColorGame::FindWinningMoves(Board(Pegs(11)), 0).has_value()) << "more pegs than the search holds";
}

struct SearchCase {
  std::string name;
  Pegs start;
  int totalColor;
  // A length of 0 stands for a plan that exists and is empty, which differs from having no plan at
  // all.
  int shortest;  // -1: no win
};

// The swap through an empty peg, traced: {0, 1}, {1, 0}, {} becomes {0}, {1, 0}, {1}, then {0, 0},
// {1}, {1}, and the third move joins the two 1s.
TEST(DonutColorRules, TheSearchFindsAShortestWinOrSaysThereIsNone) {
  const std::vector<SearchCase> cases = {
      {"won already", {{0, 0}, {1}}, 2, 0},
      {"one move", {{0, 0, 1}, {1}}, 2, 1},
      {"two colours swapped through an empty peg", {{0, 1}, {1, 0}, {}}, 2, 3},
      {"the three-peg level", {{0, 1, 0}, {1, 0, 1}, {}}, 2, 6},
      {"colour ids need not be small or dense", {{70, -3}, {-3, 70}, {}}, 2, 3},
      {"full pegs and no room", {{0, 1, 0, 1}, {1, 0, 1, 0}}, 2, -1},
      {"more colours than pegs can hold apart", {{0, 1, 2}, {}}, 3, -1},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto moves = DonutColorGame::FindWinningMoves(Board(c.start), c.totalColor);
    if (c.shortest < 0) {
      EXPECT_FALSE(moves.has_value());
      continue;
    }
    ASSERT_TRUE(moves.has_value());
    EXPECT_EQ(static_cast<int>(moves->size()), c.shortest);
    // The plan is replayed on a fresh board through the same rules, so a right length with an
    // illegal or useless move would still fail.
    Board board(c.start);
    for (const Move& move : *moves) {
      EXPECT_FALSE(board.IsWon(c.totalColor)) << "a shortest plan does not pass a win";
      ASSERT_TRUE(board.Apply(move));
    }
    EXPECT_TRUE(board.IsWon(c.totalColor));
  }
}

// An absent result can also mean that the search ran out of boards: this level is winnable in 6
// moves, yet a limit of 10 boards ends the search before it gets there.
TEST(DonutColorRules, TheSearchGivesUpPastItsBoardLimit) {
  const Board board({{0, 1, 0}, {1, 0, 1}, {}});
  EXPECT_FALSE(DonutColorGame::FindWinningMoves(board, 2, 10).has_value());
  EXPECT_TRUE(DonutColorGame::FindWinningMoves(board, 2).has_value());
}

TEST(DonutColorRules, TheSearchCountsWhatItMetOnTheWay) {
  struct Case {
    std::string name;
    Pegs start;
    bool winnable;
    // In the one-move case the start and its two successors make 3 boards, and only the start is
    // expanded; its second move is counted although the first already wins. With both pegs full
    // each donut falls back, so the start is itself the one dead end.
    DonutColorGame::SearchCounts counts;
  };
  const std::vector<Case> cases = {
      // Two moves from the start, the first of them wins.
      {"one move", {{0, 0, 1}, {1}}, true, {.boards = 3, .expanded = 1, .moves = 2, .deadEnds = 0}},
      // Both pegs full: no move changes the board.
      {"full pegs", {{0, 1, 0, 1}, {1, 0, 1, 0}}, false, {.boards = 1, .expanded = 1, .moves = 0, .deadEnds = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stale values are planted so that a search adding to the old counts, rather than resetting
    // them, would be caught.
    DonutColorGame::SearchCounts counts{.boards = 99, .deadEnds = 99};  // a second search starts afresh
    EXPECT_EQ(DonutColorGame::FindWinningMoves(Board(c.start), 2, 1000, &counts).has_value(), c.winnable);
    EXPECT_EQ(counts.boards, c.counts.boards);
    EXPECT_EQ(counts.expanded, c.counts.expanded);
    EXPECT_EQ(counts.moves, c.counts.moves);
    EXPECT_EQ(counts.deadEnds, c.counts.deadEnds);
  }
}

}  // namespace
