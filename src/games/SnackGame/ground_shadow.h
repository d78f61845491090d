#pragma once
// A soft shadow on the field under a falling item. Include SnackGame.h, not this file.

#include "engine/core/core.h"

namespace SnackGame {

// Keeps its object (a Plane mesh) flat on the ground right under its parent, shrinking as
// the parent rises, so a player sees where an item will land. Costs one
// transform write per frame.
class GroundShadow : public engine::Component {
 public:
  float groundY = 0.02f;     // world height of the shadow
  float size = 1.0f;         // diameter on the ground
  float fadeHeight = 16.0f;  // at this height above the ground the shadow is smallest

  void LateUpdate() override;
};

}  // namespace SnackGame
