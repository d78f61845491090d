#pragma once
// The popcorn game's solver. Include PopCornGame.h, not this file.

#include "engine/core/core.h"
#include "src/games/PopCornGame/game.h"
#include "src/games/framework/framework.h"

namespace PopCornGame {

// Plays through pointer input only, as a steering policy on the live marker
// lines: it presses and holds the pop button while some line is dark, lets
// go as soon as every line is lit (pieces still falling may light the upper
// ones for a moment), waits for the heap to settle, and holds again for a
// short burst when a line has gone dark meanwhile; while the countdown runs
// it keeps its hands off. Registered for levels "PopCorn_<n>".
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // Seconds a heap is given to settle after a release before it is judged.
  float settleTime = 0.8f;
  // Seconds of a top-up hold once the heap has settled short of a line.
  float burstTime = 0.1f;
  // Seconds the longest burst may last.
  float maxBurstTime = 0.8f;

  // The lines of `game` that are lit now. O(lines).
  static int LitLines(const Game& game);

 protected:
  engine::Routine Play(Game& game) override;
};

}  // namespace PopCornGame
