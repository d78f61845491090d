#pragma once
// The connect generator: a board shape that grows with the target, candies
// dealt in pairs at random over it, and the solver's search on the board
// the game builds as the judge of whether every pair can be cleared and of
// how hard that is. Registered for "Connect".

#include <nlohmann/json.hpp>

#include "src/games/ConnectGame/ConnectGame.h"
#include "tools/levelgen/levelgen.h"

namespace levelgen::connect {

// Candy kinds the tile template can show (ids 0..KINDS-1).
constexpr int KINDS = 8;
// The largest board the stage's camera shows whole, as the hand-made Connect_4.
constexpr int MAX_ROWS = 8;
constexpr int MAX_COLUMNS = 6;
// Boards the search may look at before a candidate counts as not won.
constexpr size_t SEARCH_LIMIT = 20000;

struct Shape {
  int rows = 4;
  int columns = 4;
  int kinds = 3;  // different candies on the board
  int holes = 0;  // empty cells
};

// The shape aimed at `target` (0 gentlest, 1 hardest): from 4 x 4 with 3
// kinds to 8 x 6 with 8, a step either way at random; up to one cell in
// eight left empty, none past 0.6, where full boards set the traps.
// Constant time.
Shape ShapeFor(double target, Stream& stream);

// A board of `shape`: `holes` empty cells (one more when the candy cells
// would be odd), the rest candies in pairs of `kinds` kinds dealt round so
// each appears about as often, shuffled. Costs O(cells).
ConnectGame::Board RandomBoard(const Shape& shape, Stream& stream);

// The level's scene, like the hand-made ones: the stage prefab and the game
// with the board as listLine and CompleteScore = its pairs.
nlohmann::ordered_json SceneOf(const ConnectGame::Board& board);

// The search's counts as the generator writes them, and the score the
// curve orders by: it rises with the pairs to clear, the dead ends the
// search backed out of and how few pairs each board offers.
Rating RatingOf(const ConnectGame::SearchStats& stats, bool won);

class Generator : public levelgen::Generator {
 public:
  std::string Game() const override { return "Connect"; }
  std::optional<Candidate> Generate(Stream& stream, double target) const override;
  // The board the game builds from the scene (SolverBoard in a scratch
  // world), searched for an order that clears all CompleteScore pairs,
  // within SEARCH_LIMIT boards.
  levelgen::Rating Rate(const Candidate& candidate) const override;
};

}  // namespace levelgen::connect
