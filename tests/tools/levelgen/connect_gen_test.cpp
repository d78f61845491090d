// The connect generator: boards dealt from a stream in pairs, rated by the
// solver's search on the board the game builds, and its shipped levels
// regenerated from their seeds.

#include <gtest/gtest.h>

#include <map>

#include "platform/fs/fs.h"
#include "tests/support/support.h"
#include "tools/levelgen/connect_gen.h"

namespace {

namespace connect = levelgen::connect;
using ConnectGame::Board;

TEST(ConnectGen, ShapesGrowWithTheTargetWithinTheStage) {
  levelgen::Stream stream(7);
  int gentleCells = 0, hardCells = 0;
  for (int round = 0; round < 40; ++round)
    for (double target : {0.0, 0.5, 1.0}) {
      const connect::Shape shape = connect::ShapeFor(target, stream);
      EXPECT_GE(shape.rows, 4);
      EXPECT_LE(shape.rows, connect::MAX_ROWS);
      EXPECT_GE(shape.columns, 4);
      EXPECT_LE(shape.columns, connect::MAX_COLUMNS);
      EXPECT_GE(shape.kinds, 3);
      EXPECT_LE(shape.kinds, connect::KINDS);
      EXPECT_LE(shape.holes, shape.rows * shape.columns / 8);
      if (target == 0.0) gentleCells += shape.rows * shape.columns;
      if (target == 1.0) hardCells += shape.rows * shape.columns;
    }
  EXPECT_LT(gentleCells * 2, hardCells) << "hard boards are much larger than gentle ones";
}

TEST(ConnectGen, DealsEveryCandyInPairsTheSameForTheSameStream) {
  const connect::Shape shapes[] = {{4, 4, 3, 0}, {5, 5, 4, 0}, {8, 6, 8, 3}, {7, 5, 1, 2}};
  for (const connect::Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.rows) + " x " + std::to_string(shape.columns));
    levelgen::Stream stream(11), again(11);
    const Board board = connect::RandomBoard(shape, stream);
    EXPECT_EQ(board, connect::RandomBoard(shape, again)) << "one stream, one board";
    ASSERT_EQ(board.Rows(), shape.rows);
    ASSERT_EQ(board.Columns(), shape.columns);
    std::map<int, int> counts;
    int empty = 0;
    for (int r = 0; r < board.Rows(); ++r)
      for (int c = 0; c < board.Columns(); ++c) {
        if (board.At(r, c) < 0) ++empty;
        else ++counts[board.At(r, c)];
      }
    EXPECT_EQ(empty % 2, (shape.rows * shape.columns) % 2) << "an odd board leaves one more hole";
    EXPECT_GE(empty, shape.holes);
    EXPECT_LE(empty, shape.holes + 1);
    EXPECT_EQ(static_cast<int>(counts.size()), shape.kinds);
    for (const auto& [id, n] : counts) {
      EXPECT_GE(id, 0);
      EXPECT_LT(id, connect::KINDS);
      EXPECT_EQ(n % 2, 0) << "candy " << id;
    }
  }
}

// The packaged assets, which the scratch world builds the level from.
class ConnectRating : public ::testing::Test {
 protected:
  ConnectRating() {
    guard_.Quiet();
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
  }
  testsupport::TempFolder data_{"dw-connect-gen"};
  testsupport::StateGuard guard_;
};

// Rates a board through the registered generator, as the core does.
levelgen::Rating RateBoard(const Board& board) {
  const levelgen::Generator* generator = levelgen::FindGenerator("Connect");
  EXPECT_NE(generator, nullptr);
  if (!generator) return {};
  return generator->Rate({connect::SceneOf(board), ""});
}

long Count(const levelgen::Rating& rating, const std::string& name) {
  for (const auto& [key, value] : rating.counts)
    if (key == name) return value;
  ADD_FAILURE() << "no count " << name;
  return -1;
}

TEST_F(ConnectRating, RatesTheBoardTheGameBuildsByWhatTheSearchMet) {
  // Side by side: no dead end, choice everywhere.
  const levelgen::Rating easy = RateBoard(Board::FromRows({{0, 0, 1, 1}, {2, 2, 3, 3}}));
  EXPECT_TRUE(easy.won);
  EXPECT_EQ(easy.moves, 4);
  EXPECT_EQ(Count(easy, "deadEnds"), 0);
  EXPECT_EQ(Count(easy, "firstChoices"), 4);
  // The greedy trap: the same kind of board, but dead ends on the way.
  const levelgen::Rating trap = RateBoard(Board::FromRows({{1, 0, -1, 0}, {1, 2, 0, -1}, {0, -1, 1, 3}, {2, -1, 3, 1}}));
  EXPECT_TRUE(trap.won);
  EXPECT_GT(Count(trap, "deadEnds"), 0);
  EXPECT_GT(trap.score, easy.score);
  // Crossed pairs in a full square can never be cleared.
  EXPECT_FALSE(RateBoard(Board::FromRows({{0, 1}, {1, 0}})).won);
  // A candy the tile cannot show is no pair in the game, only a block: the
  // board is rated as the game builds it, not as it was written.
  EXPECT_FALSE(RateBoard(Board::FromRows({{9, 9}, {0, 0}})).won);
}

}  // namespace
