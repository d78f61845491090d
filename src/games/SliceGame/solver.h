#pragma once
// The slice game's solver. Include SliceGame.h, not this file.

#include "engine/core/core.h"
#include "src/games/SliceGame/game.h"
#include "src/games/framework/framework.h"

namespace SliceGame {

// Plays by holding and releasing the touch, as a player would: every frame
// it reads the belt's live contents, works out when the next uncut piece and
// the next obstacle reach the blade, and holds while a piece is about to
// pass under it and no obstacle is within the distance the belt covers
// before a release lifts the blade. Registered for levels "Slice_<n>".
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // Seconds ahead a piece may be and still be worth a chop.
  float chopReach = 0.2f;
  // Frames from a release until the blade is up for the physics step.
  int releaseFrames = 3;
  // Extra room kept before an obstacle, world units.
  float margin = 0.25f;

  // When the next uncut piece and the next obstacle reach the blade, in
  // seconds from now at the belt's speed (0 while one is under the blade),
  // or a negative number when none is on its way.
  struct Outlook {
    float piece = -1;
    float obstacle = -1;
  };
  static Outlook Look(const Game& game);
  // Whether the solver holds the touch now, given the outlook and the frame time.
  bool WantsHold(const Game& game, const Outlook& outlook, float dt) const;

 protected:
  engine::Routine Play(Game& game) override;
};

}  // namespace SliceGame
