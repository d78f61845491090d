#pragma once
// The snack game's solver. Include SnackGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "src/games/SnackGame/game.h"
#include "src/games/framework/framework.h"

namespace SnackGame {

// A steering policy that reads the live scene each frame: it heads for the
// item that must be eaten soonest (BOB: the falling food, to stand under it
// when it comes down; TOILET: the inedible item whose countdown ends first,
// lying or still falling) and keeps out of the column of every item it must
// not touch while that item is low enough to hit the character. It plays
// through the drag surface only: a press to start, a finger held on the
// point to run to, a release to stand still. Registered for "Snack_<n>".
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // How far ahead a candidate run is checked for hits, seconds.
  float horizon = 0.5f;
  // Extra clearance kept around an item to avoid, world units.
  float clearance = 0.35f;

  struct Plan {
    bool move = false;             // false: stand still (release)
    engine::Vector3 point{0.0f};  // where to hold the finger
  };
  // Where the character should run this frame. Costs one pass over the
  // game's items per sampled position: 18 candidate runs of 10 samples.
  Plan Choose(const Game& game) const;

 protected:
  engine::Routine Play(Game& game) override;

 private:
  // Where to touch to run from `from` toward the ground point `to`.
  static engine::Vector2 Touchable(engine::Vector3 from, engine::Vector3 to);
};

}  // namespace SnackGame
