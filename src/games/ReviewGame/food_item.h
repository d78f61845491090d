#pragma once
// The thrown item of the review game. Include ReviewGame.h, not this file.

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "src/games/ReviewGame/game_item.h"

namespace ReviewGame {

// A piece of food (or a non-food item) with a rigid body, kinematic until
// thrown. Its first contact after the throw decides it: the basket's floor
// (an object whose name contains "Basket") scores it and removes it; anything
// else ends its chance to score, and it shrinks away a moment later.
class FoodItem : public GameItem {
 public:
  static constexpr float MISS_LINGER = 1.2f;  // seconds a missed item stays
  static constexpr float SHRINK_TIME = 0.3f;
  static constexpr float FALL_LIMIT = -10.0f;  // world y under which a lost item leaves play

  bool isFood = true;        // false: must not go into the basket
  bool isCalculate = false;  // its first contact has been counted

  // Whether the game has thrown it (its body is dynamic).
  bool IsThrown() const;
  void UpdateGame(float dt) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine ShrinkAway();
};

}  // namespace ReviewGame
