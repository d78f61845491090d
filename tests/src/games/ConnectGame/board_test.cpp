// The path rule on boards of ints, and the solver's search over pair orders
// on small boards and on every shipped level.

#include <set>

#include "tests/src/games/ConnectGame/connect_fixture.h"

namespace connecttest {
namespace {

using ConnectGame::ConnectableMoves;
using ConnectGame::FindClearingOrder;
using ConnectGame::FindPath;
using ConnectGame::Move;

struct PathCase {
  const char* name;
  std::vector<std::string> board;
  Cell a, b;
  std::vector<Cell> path;  // empty: no path
};

std::string Cells(const std::vector<Cell>& cells) {
  std::string out;
  for (const Cell& c : cells) out += "(" + std::to_string(c.row) + "," + std::to_string(c.column) + ")";
  return out;
}

TEST(ConnectPath, FollowsTheRuleOfAtMostTwoTurns) {
  const std::vector<PathCase> cases = {
      {"side by side", {"00"}, {0, 0}, {0, 1}, {{0, 0}, {0, 1}}},
      {"straight over empty cells", {"0..0"}, {0, 0}, {0, 3}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {"straight down a column", {"0", ".", "0"}, {0, 0}, {2, 0}, {{0, 0}, {1, 0}, {2, 0}}},
      {"one turn: the column segment first, then a's row", {"0.", "10"}, {0, 0}, {1, 1}, {{0, 1}, {1, 1}, {0, 0}}},
      {"two turns round a candy through a column", {"0.", "1.", "0."}, {0, 0}, {2, 0},
       {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {2, 0}}},
      {"two turns through a row when no column works", {"01", "..", "10"}, {0, 0}, {2, 1},
       {{1, 0}, {1, 1}, {0, 0}, {2, 1}}},
      {"the lowest column wins: straight, not round", {"0.", "..", "0."}, {0, 0}, {2, 0}, {{0, 0}, {1, 0}, {2, 0}}},
      {"a column path wins over a row path", {"0.", ".0"}, {0, 0}, {1, 1}, {{0, 0}, {1, 0}, {1, 1}}},
      {"blocked by a candy in between", {"010"}, {0, 0}, {0, 2}, {}},
      {"blocked on both sides of a gap", {"1001"}, {0, 0}, {0, 3}, {}},
      {"a path needing three turns", {"0.1", "1..", "110"}, {0, 0}, {2, 2}, {}},
      {"opposite corners of a full board: no way round the border", {"012", "345", "670"}, {0, 0}, {2, 2}, {}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Board board = Picture(c.board);
    std::vector<Cell> path;
    EXPECT_EQ(FindPath(board, c.a, c.b, &path), !c.path.empty());
    if (!c.path.empty()) {
      EXPECT_EQ(Cells(path), Cells(c.path));
    }
    std::vector<Cell> back;
    EXPECT_EQ(FindPath(board, c.b, c.a, &back), !c.path.empty()) << "a path joins both ways";
  }
}

TEST(ConnectPath, DifferentCandiesNeverConnectEvenSideBySide) {
  EXPECT_FALSE(ConnectGame::CanConnect(Picture({"01"}), {0, 0}, {0, 1}));
  EXPECT_FALSE(ConnectGame::CanConnect(Picture({"0", "1"}), {0, 0}, {1, 0}));
  EXPECT_TRUE(ConnectGame::CanConnect(Picture({"11"}), {0, 0}, {0, 1}));
  EXPECT_FALSE(ConnectGame::CanConnect(Picture({"1.", ".."}), {0, 0}, {0, 1})) << "an empty cell is no candy";
  EXPECT_FALSE(ConnectGame::CanConnect(Picture({"1"}), {0, 0}, {0, 0})) << "a tile is not its own pair";
}

// Plays a board by always taking the first pair that connects.
int GreedyClears(Board board) {
  int cleared = 0;
  for (std::vector<Move> moves = ConnectableMoves(board); !moves.empty(); moves = ConnectableMoves(board)) {
    board.Set(moves.front().a, Board::EMPTY);
    board.Set(moves.front().b, Board::EMPTY);
    ++cleared;
  }
  return cleared;
}

// Whether a list of moves, played in order, is legal and clears the board.
bool ClearsBoard(Board board, const std::vector<Move>& moves) {
  for (const Move& move : moves) {
    if (!ConnectGame::CanConnect(board, move.a, move.b)) return false;
    board.Set(move.a, Board::EMPTY);
    board.Set(move.b, Board::EMPTY);
  }
  return board.CandyCount() == 0;
}

TEST(ConnectSearch, FindsTheOrderWhereGreedyPlayDeadEnds) {
  // Taking the first pair in reading order each time leaves the 1s and 3s
  // crossed in the bottom right corner, where nothing can join them.
  const Board board = Picture({"10.0", "120.", "0.13", "2.31"});
  EXPECT_EQ(GreedyClears(board), 4);
  size_t visited = 0;
  const auto order = FindClearingOrder(board, 6, &visited);
  ASSERT_TRUE(order.has_value());
  EXPECT_TRUE(ClearsBoard(board, *order));
  EXPECT_GT(visited, 6u) << "the search had to back up";
}

TEST(ConnectSearch, ReportsADeadEndBoard) {
  // Crossed pairs in a full square: neither pair can ever be joined.
  size_t visited = 0;
  EXPECT_FALSE(FindClearingOrder(Picture({"01", "10"}), 2, &visited).has_value());
  EXPECT_EQ(visited, 1u);
  // The 2s can go, and then the crossed pairs still have no way round.
  const Board board = Picture({"01", "10", "22"});
  EXPECT_FALSE(FindClearingOrder(board, 3).has_value());
  const auto one = FindClearingOrder(board, 1);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(*one, (std::vector<Move>{{{2, 0}, {2, 1}}}));
  EXPECT_TRUE(FindClearingOrder(Picture({".."}), 0).has_value()) << "nothing asked, nothing to do";
}

TEST(ConnectSearch, CountsTheChoicesAndDeadEndsItMeets) {
  {
    // The greedy trap above: the search backs out of boards that lead nowhere.
    ConnectGame::SearchStats stats;
    const Board board = Picture({"10.0", "120.", "0.13", "2.31"});
    ASSERT_TRUE(FindClearingOrder(board, 6, stats).has_value());
    EXPECT_EQ(stats.length, 6);
    EXPECT_GT(stats.deadEnds, 0u);
    EXPECT_LE(stats.deadEnds, stats.visited);
    ASSERT_EQ(stats.choices.size(), 6u);
    EXPECT_EQ(stats.FirstChoices(), static_cast<int>(ConnectGame::ConnectableMoves(board).size()));
    EXPECT_EQ(stats.choices.back(), 1) << "the last pair is the only one left";
    EXPECT_FALSE(stats.gaveUp);
    // Held to fewer boards than it needs, it gives up instead of calling the board a dead end.
    ConnectGame::SearchStats held;
    EXPECT_FALSE(FindClearingOrder(board, 6, held, 3).has_value());
    EXPECT_TRUE(held.gaveUp);
    EXPECT_EQ(held.visited, 3u);
  }
  {
    // Side by side, no wrong order: a straight run with no dead end.
    ConnectGame::SearchStats stats;
    ASSERT_TRUE(FindClearingOrder(Picture({"0011", "2233"}), 4, stats).has_value());
    EXPECT_EQ(stats.deadEnds, 0u);
    EXPECT_EQ(stats.visited, 4u);
    EXPECT_EQ(stats.choices, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(stats.FewestChoices(), 1);
    EXPECT_DOUBLE_EQ(stats.MeanChoices(), 2.5);
  }
  {
    // No order: nothing found, the start board is a dead end.
    ConnectGame::SearchStats stats;
    EXPECT_FALSE(FindClearingOrder(Picture({"01", "10"}), 2, stats).has_value());
    EXPECT_EQ(stats.length, 0);
    EXPECT_TRUE(stats.choices.empty());
    EXPECT_EQ(stats.deadEnds, 1u);
  }
}

class ShippedBoards : public ConnectTest {};

TEST_F(ShippedBoards, EveryShippedBoardIsSolvableAndTheLastNeedsOrder) {
  const std::vector<std::string> levels = Levels();
  const std::set<std::string> shipped(levels.begin(), levels.end());
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(shipped.count("Connect_" + std::to_string(n))) << n;
  // The hand-made levels grow one after another; generated ones ("_Gen")
  // follow their own curve and are only held to being solvable.
  const auto handMade = [](const std::string& level) { return level.find("_Gen") == std::string::npos; };
  std::string lastHandMade;
  for (const std::string& level : levels)
    if (handMade(level)) lastHandMade = level;
  int previousCells = 0;
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    ASSERT_NE(Load(level), nullptr);
    const Board board = ConnectGame::SolverBoard(*game_);
    if (handMade(level)) {
      EXPECT_GT(board.Rows() * board.Columns(), previousCells) << "levels grow";
      previousCells = board.Rows() * board.Columns();
    }
    EXPECT_EQ(game_->CompleteScore * 2, board.CandyCount()) << "every candy of the level is paired";
    const auto order = FindClearingOrder(board, game_->CompleteScore);
    ASSERT_TRUE(order.has_value());
    EXPECT_TRUE(ClearsBoard(board, *order));
    if (level == lastHandMade) {
      EXPECT_LT(GreedyClears(board), game_->CompleteScore) << "the order of pairs matters";
    }
  }
}

}  // namespace
}  // namespace connecttest
