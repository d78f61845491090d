#pragma once
// The hook game's solver. Include HookGame.h, not this file.

#include "engine/core/core.h"
#include "src/games/HookGame/game.h"
#include "src/games/framework/framework.h"

namespace HookGame {

// Plays through pointer input only, as a steering policy on the live scene:
// it presses on the touch zone beside the track and moves the finger round
// the centre, each frame turning the track a little towards the angle that
// best tips the leading ring (the one nearest the open end) down the wire at
// a gentle slope and, once that ring nears the tip, holds the tip where a
// ring leaving it lands in the goal zone. The rest follow one at a time.
// Registered for levels "Hook_<n>".
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // Distance of the finger from the centre, world units.
  float fingerRadius = 2.4f;
  // The slope the leading ring is tipped down at, degrees below level.
  float slope = 25.0f;

  // The track angle (radians) the policy wants now, searched within a half
  // turn either way of the current one; `goalMinX`/`goalMaxX` and `goalTop`
  // bound the goal zone. Costs one path lookup per candidate (a few hundred).
  float TargetAngle(const Game& game, float goalMinX, float goalMaxX, float goalTop) const;

 protected:
  engine::Routine Play(Game& game) override;
};

}  // namespace HookGame
