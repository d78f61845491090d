#pragma once
// The review game's throw as a ballistic model, for the solver and its tests.
// Include ReviewGame.h, not this file.

#include "engine/core/core.h"

namespace ReviewGame {

// The flight of a thrown item without contacts, stepped the way the physics
// world steps a dynamic body: the throw's force acts over the first fixed
// step together with gravity, then each step adds gravity to the velocity
// and the velocity to the position (no drag).
struct ThrowModel {
  engine::Vector3 gravity{0.0f, -9.81f, 0.0f};
  float fixedDeltaTime = 0.02f;
  int maxSteps = 1000;  // 20 s of flight at the default step

  // The velocity after the first step of a throw turned `degrees` about the
  // vertical (right positive) of an item of `mass` kilograms.
  engine::Vector3 LaunchVelocity(float degrees, float mass) const;
  // Where the item's centre, thrown from `start`, first crosses the height
  // `planeY` on its way down; false when it never does within maxSteps.
  // Costs one loop iteration per fixed step of flight.
  bool Crossing(engine::Vector3 start, float degrees, float mass, float planeY, engine::Vector3& at) const;
};

}  // namespace ReviewGame
