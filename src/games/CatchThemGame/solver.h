#pragma once
// The catch-them game's solver. Include CatchThemGame.h, not this file.

#include "engine/core/core.h"
#include "src/games/CatchThemGame/game.h"
#include "src/games/framework/framework.h"

namespace CatchThemGame {

class Stack;
class StackItem;

// Plays through pointer input only, as a steering policy on the live scene:
// it holds a finger on the drag surface and, each frame, predicts from the
// falling item's swing and fall speed where the item meets the stack. A
// good item is met with the top of the stack centred under it; for a
// harmful one it finds where the item's box sweeps while it is level with
// the stack and keeps the stack's whole width clear of that band, on the
// side it is already on when there is room. The finger moves at most
// followSpeed world units a second. Registered for levels "CatchThem_<n>".
class Solver : public BaseGame::SolverFor<Game> {
 public:
  float followSpeed = 14.0f;  // world units per second the finger may slide

  // The stack offset the policy steers to now; the current one while
  // nothing falls. O(stack size + samples of the fall).
  static float Target(const Game& game);

 protected:
  engine::Routine Play(Game& game) override;
};

}  // namespace CatchThemGame
