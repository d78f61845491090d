#pragma once
// The simulation state a replay compares, frame by frame: every object of
// every open scene (its name, whether it is active, its local transform), the
// bodies' velocities, each mini-game's run state and score, and the input
// the frame applied (as entries "Input/pointer ID" and "Input/keys"). Each entry
// gets its own hash, named by its path ("Scene/Root/Child", a repeated
// sibling name as "Child#2"), so a differing frame can name what differs.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/core.h"

namespace app {

struct ObjectHash {
  std::string path;
  uint64_t hash = 0;
};

struct WorldState {
  uint64_t hash = 0;                 // of every object in order, and the game clock
  std::vector<ObjectHash> objects;   // in hierarchy order
};

// Cost: one walk of every object and a path string each; meant for runs
// that record or replay, once per frame.
WorldState HashWorld(engine::World& world);

}  // namespace app
