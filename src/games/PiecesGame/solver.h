#pragma once
// The pieces game's solver. Include PiecesGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "src/games/PiecesGame/game.h"
#include "src/games/framework/framework.h"

namespace PiecesGame {

// Plays through pointer input only, as a steering policy on the live scene:
// once a piece hangs and the tray takes turns, it reads which slots are free,
// picks the direction of the nearest one, presses on the drag surface and
// swipes that way a little more than one slot's drag per turn, until the
// piece falls; then it lets go and waits for the next piece. Registered for
// levels "Pieces_<n>".
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // Frames the finger takes for one slot's worth of drag.
  int framesPerSlot = 4;

  // The turn (+1 or -1) towards the free slot nearest to `from` (ties turn
  // +1), 0 when `free` is empty or holds `from`. Costs one pass over `free`.
  static int Direction(int from, const std::vector<int>& free);

  // What play() does on a tray, counted before it plays: the solver's
  // measure of how hard a level is.
  struct Plan {
    int drops = 0;         // pieces to drop (the free slots)
    int turns = 0;         // one-slot turns in all, each a swipe of the finger
    int passes = 0;        // turns that end over a filled slot: the tray turns on, nothing falls
    int choices = 0;       // drops where the two ways reach different free slots
    int longestReach = 0;  // most turns one piece needs
  };
  // The plan from slot `from` with `free` slots left, turning towards the
  // nearest free slot (Direction) for each piece, +1 when over a free slot
  // already, as Play does. Costs O(12^2).
  static Plan PlanFrom(int from, std::vector<int> free);

 protected:
  engine::Routine Play(Game& game) override;
};

}  // namespace PiecesGame
