#pragma once
// An item that stays where it lands. Include SnackGame.h, not this file.

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace SnackGame {

// Sits beside a DropItem with isBob: on its first contact of any kind it is
// collected, and when that contact is the field ("wall" in the other's
// name) its animator topples it ("fall").
class BobItem : public engine::Component {
 public:
  engine::Ref<engine::Animator> _anim;  // trigger "fall" (optional)
  bool isCollect = false;

  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace SnackGame
