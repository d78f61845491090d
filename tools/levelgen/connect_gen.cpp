/*
 * Draws ConnectGame boards that grow with a target, writes each as a scene, and rates the scene by
 * solving it. Generate chains ShapeFor, RandomBoard and SceneOf. Rate takes only the scene from
 * that chain: the game builds it in a scratch world, and the board and pair count found there go
 * to the search, whose counts RatingOf turns into a score. The random choices share one Stream, so
 * adding, dropping or reordering a draw changes the levels a seed gives.
 */
#include "tools/levelgen/connect_gen.h"

#include <algorithm>
#include <cmath>

namespace levelgen::connect {

namespace {

using Json = nlohmann::ordered_json;

// Board sizes from small to the largest the stage shows, by cells.
struct Size {
  int rows, columns;
};
// Must stay in order of cell count (16 to 48), since ShapeFor turns the target into an index here,
// and within MAX_ROWS and MAX_COLUMNS, to which RandomBoard clamps.
constexpr Size SIZES[] = {{4, 4}, {5, 4}, {4, 5}, {6, 4}, {5, 5}, {6, 5}, {7, 5}, {6, 6}, {8, 5}, {7, 6}, {8, 6}};
constexpr int SIZE_COUNT = static_cast<int>(sizeof(SIZES) / sizeof(SIZES[0]));

}  // namespace

Shape ShapeFor(double target, Stream& stream) {
  const double t = std::clamp(target, 0.0, 1.0);
  // Target 0.5 gives index 5, then one step either way at most: 5x5, 6x5 or 7x5. The outer clamp
  // holds that step inside the table at both ends.
  const int at = std::clamp(static_cast<int>(std::lround(t * (SIZE_COUNT - 1))) + stream.Range(-1, 1), 0, SIZE_COUNT - 1);
  Shape shape;
  shape.rows = SIZES[at].rows;
  shape.columns = SIZES[at].columns;
  shape.kinds = std::clamp(3 + static_cast<int>(std::lround(t * (KINDS - 3))) + stream.Range(-1, 1), 3, KINDS);
  shape.holes = t > 0.6 ? 0 : stream.Range(0, shape.rows * shape.columns / 8);
  return shape;
}

ConnectGame::Board RandomBoard(const Shape& shape, Stream& stream) {
  const int rows = std::clamp(shape.rows, 1, MAX_ROWS), columns = std::clamp(shape.columns, 1, MAX_COLUMNS);
  const int cells = rows * columns;
  int holes = std::clamp(shape.holes, 0, cells);
  // An odd candy could never be paired: a 5x5 board with no holes asked for gets one, leaving 12
  // pairs.
  if ((cells - holes) % 2 != 0) ++holes;
  const int pairs = (cells - holes) / 2;
  const int kinds = std::clamp(shape.kinds, 1, KINDS);
  // The kinds in a random order, so a small board is not always 0, 1 and 2.
  std::vector<int> palette(KINDS);
  for (int i = 0; i < KINDS; ++i) palette[static_cast<size_t>(i)] = i;
  stream.Shuffle(palette);
  std::vector<int> ids;
  // Adding ids two at a time keeps each kind's count even. With 12 pairs of 5 kinds, the first two
  // in the palette get three pairs and the rest two.
  for (int p = 0; p < pairs; ++p) ids.insert(ids.end(), 2, palette[static_cast<size_t>(p % kinds)]);
  ids.resize(static_cast<size_t>(cells), ConnectGame::Board::EMPTY);
  stream.Shuffle(ids);
  ConnectGame::Board board(rows, columns);
  for (int i = 0; i < cells; ++i) board.Set(i / columns, i % columns, ids[static_cast<size_t>(i)]);
  return board;
}

Json SceneOf(const ConnectGame::Board& board) {
  Json lines = Json::array();
  for (int r = 0; r < board.Rows(); ++r) {
    Json items = Json::array();
    for (int c = 0; c < board.Columns(); ++c) items.push_back(std::max(board.At(r, c), -1));
    lines.push_back({{"Items", items}});
  }
  Json game = {{"type", "ConnectGame.Game"},
               {"GameMode", "SCORE"},
               {"CompleteScore", board.CandyCount() / 2},
               {"objConfesti", "Stage/Main Camera/Confetti"},
               {"tfBoad", "Stage/Table/Board"},
               {"tfTray", "Stage/Table/Tray"},
               {"tileTemplate", "ConnectGame/Tile"},
               {"ScoreEvent", "ConnectGame/ScoreEvent"},
               {"listLine", lines}};
  Json scene;
  scene["objects"] = Json::array({{{"prefab", "ConnectGame/Stage"}, {"name", "Stage"}},
                                  {{"name", "Game"}, {"components", Json::array({game})}}});
  return scene;
}

// With 8 moves, 3 dead ends and a mean of 4 choices, the score is 8 + 4 * 2 + 16 / 4 = 20. The
// floor of 1 under the mean prevents a division by zero when the search counted no choices.
Rating RatingOf(const ConnectGame::SearchStats& s, bool won) {
  Rating rating;
  rating.won = won;
  rating.moves = s.length;
  rating.counts = {{"deadEnds", static_cast<long>(s.deadEnds)},
                   {"boards", static_cast<long>(s.visited)},
                   {"firstChoices", s.FirstChoices()},
                   {"fewestChoices", s.FewestChoices()}};
  // Each pair is a find-and-tap; each dead end is a trap a player can walk
  // into, counted with falling weight since one wrong pair spoils many
  // boards at once; a board that offers few pairs at a time hides the right one.
  rating.score = s.length + 4.0 * std::log2(1.0 + static_cast<double>(s.deadEnds)) +
                 2.0 * s.length / std::max(1.0, s.MeanChoices());
  return rating;
}

std::optional<Candidate> Generator::Generate(Stream& stream, double target) const {
  const ConnectGame::Board board = RandomBoard(ShapeFor(target, stream), stream);
  Candidate candidate;
  candidate.scene = SceneOf(board);
  // The size leads the key so that boards of equal cell count but different shape, such as 4x5 and
  // 5x4, are not taken for copies.
  candidate.layout = std::to_string(board.Rows()) + "x" + std::to_string(board.Columns()) + ":" + board.Key();
  return candidate;
}

levelgen::Rating Generator::Rate(const Candidate& candidate) const {
  ConnectGame::Board board;
  int pairs = 0;
  InScratchWorld(candidate.scene.dump(), "Connect_Gen00", [&](BaseGame::BaseGame* game) {
    if (const auto* connect = dynamic_cast<const ConnectGame::Game*>(game)) {
      board = ConnectGame::SolverBoard(*connect);
      pairs = connect->CompleteScore;
    }
  });
  ConnectGame::SearchStats stats;
  // When the scene yields no ConnectGame, pairs is still 0, so the search is skipped and the
  // candidate counts as not won.
  const bool won = pairs > 0 && ConnectGame::FindClearingOrder(board, pairs, stats, SEARCH_LIMIT).has_value();
  return RatingOf(stats, won);
}

DW_REGISTER_LEVEL_GENERATOR(Generator);

}  // namespace levelgen::connect
