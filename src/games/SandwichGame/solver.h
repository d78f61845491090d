#pragma once
// The sandwich game's solver. Include SandwichGame.h, not this file.

#include "src/games/SandwichGame/board.h"
#include "src/games/SandwichGame/game.h"
#include "src/games/framework/framework.h"

namespace SandwichGame {

// Plays a level as a person would: waits for the drops to land, searches
// the flip sequence breadth-first over the stacks it sees, and plays each
// flip as a swipe from the stack's cell towards the target cell through
// injected pointer input. Before every flip it compares the level with the
// plan and searches again when they differ (a swipe that went astray). A
// level without a winning sequence logs one line and is not played.
// Registered as the solver of the "Sandwich" levels.
class Solver : public BaseGame::SolverFor<Game> {
 public:
  int swipeFrames = 6;  // frames from press to the target cell
  int swipeTries = 3;   // swipes gone astray in a level before the solver gives up

 protected:
  engine::Routine Play(Game& game) override;

 private:
  engine::Routine Swipe(const Game& game, const Flip& flip);
};

}  // namespace SandwichGame
