#pragma once
// The connect game's solver and its search. Include ConnectGame.h, not this file.

#include <optional>
#include <vector>

#include "engine/core/core.h"
#include "src/games/ConnectGame/board.h"
#include "src/games/ConnectGame/game.h"
#include "src/games/framework/framework.h"

namespace ConnectGame {

// One pair cleared: two taps, `a` then `b`.
struct Move {
  Cell a, b;
  bool operator==(const Move&) const = default;
};

// The pairs that can be cleared now, by CanConnect, in reading order of
// their first cell and then of their second. Costs one FindPath per pair of
// equal candies.
std::vector<Move> ConnectableMoves(const Board& board);

// What one search met on its way, the solver's measure of how hard a board
// is: a long order, few pairs to choose from and many dead ends make a
// board harder to clear.
struct SearchStats {
  size_t visited = 0;   // distinct boards searched
  size_t deadEnds = 0;  // boards found to lead nowhere (each counted once)
  bool gaveUp = false;  // the search stopped at its limit of boards
  int length = 0;       // pairs of the order found (0 when none)
  // Pairs clearable on each board along the order found, before each of its
  // clearings: the choice a player has at every step.
  std::vector<int> choices;
  int FirstChoices() const { return choices.empty() ? 0 : choices.front(); }
  int FewestChoices() const;
  double MeanChoices() const;
};

// Searches depth first over the orders in which pairs can be cleared, trying
// the moves of ConnectableMoves in their order, for `pairs` clearings in a
// row; boards already found to lead nowhere are remembered and not searched
// again. Returns the clearings in order, or nullopt when no order clears
// that many (a dead end whatever is played). `visited`, when given,
// receives the number of distinct boards searched; `stats`, when given,
// everything the search counted. A `maxBoards` above 0 stops the search
// (nullopt, stats.gaveUp) once it has searched that many boards. Costs at
// worst one ConnectableMoves per distinct board reachable (or searched).
std::optional<std::vector<Move>> FindClearingOrder(const Board& start, int pairs, size_t* visited = nullptr);
std::optional<std::vector<Move>> FindClearingOrder(const Board& start, int pairs, SearchStats& stats,
                                                   size_t maxBoards = 0);

// The rules' board of a live game, as taps can change it: a cell whose
// tile shows no candy but whose id is not negative is Board::BLOCKED.
Board SolverBoard(const Game& game);

// Plays a level as a person would: once the game runs, searches an order of
// pairs that reaches CompleteScore on the board it sees, and plays each
// pair as two taps on the tiles through injected pointer input. A tap that
// does not select its tile (something covered the board) is tried again a
// little later; a board that differs from the plan is searched again. A
// board without a winning order logs one line and is not played.
// Registered as the solver of the "Connect" levels.
class Solver : public BaseGame::SolverFor<Game> {
 public:
  float pairPause = 0.3f;    // seconds between two pairs, as a person looks for the next
  float retryDelay = 0.25f;  // seconds before a tap that was not taken is tried again
  int tapTries = 40;         // taps not taken in a level before the solver gives up

 protected:
  engine::Routine Play(Game& game) override;

 private:
  // Taps the tile of a cell and waits a frame for the tap to arrive.
  engine::Routine TapCell(engine::Ref<Game> game, Cell cell);
};

}  // namespace ConnectGame
