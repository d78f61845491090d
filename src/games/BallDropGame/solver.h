#pragma once
// The ball-drop game's solver. Include BallDropGame.h, not this file.

#include "engine/core/core.h"
#include "src/games/BallDropGame/game.h"
#include "src/games/framework/framework.h"

namespace BallDropGame {

class BallItem;

// Plays through pointer input only: waits for a droppable ball and for the
// pile to settle, picks where to drop (above a ball of the same level that
// nothing covers, else the lowest spot, sparing smaller balls), presses on
// the held ball, drags the surface so the ball lands over that spot, and
// lets go. Registered for levels "BallDrop_<n>".
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // Longest wait for the pile to come to rest before a drop, seconds.
  float settleTimeout = 1.5f;
  // Balls slower than this count as resting, units per second.
  float restSpeed = 0.4f;

  // Where (x along tfBallPosition) the solver would drop `held` now. Costs
  // one pass over the game's items and 61 sample points times the balls.
  static float ChooseDropX(const Game& game, const BallItem& held);

 protected:
  engine::Routine Play(Game& game) override;

 private:
  engine::Routine DragBallTo(engine::Ref<Game> game, float targetX);
};

}  // namespace BallDropGame
