#pragma once
// A tethered item of the catch-them game. Include CatchThemGame.h, not this file.

#include "engine/core/core.h"
#include "src/games/CatchThemGame/game_item.h"

namespace CatchThemGame {

// An item that moves by what it is given, on its unfrozen axes, but never
// further than `radius` from where it stood at creation (its local
// position). The game's own rules do not call it; scene wiring may.
class Plate : public GameItem {
 public:
  bool freezeX = false, freezeY = false, freezeZ = false;
  float radius = 1;  // local units

  // Remembers the local position it was created at.
  void Awake() override;
  // Moves by diff (frozen axes ignored), then back onto the sphere of
  // `radius` about the creation point if it left it. O(1).
  void Translate(engine::Vector3 diff);
  engine::Vector3 Origin() const { return origin_; }

 private:
  engine::Vector3 origin_{0, 0, 0};
};

}  // namespace CatchThemGame
