#pragma once
// A bomb of the pull game. Include PullGame.h, not this file.

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "src/games/PullGame/game_item.h"

namespace PullGame {

// Explodes on touching a candy (destroying the candies within radius and
// losing the level), another bomb or the goal (pushing things away without
// losing). The explosion pushes every body within radius.
class BombItem : public GameItem {
 public:
  static constexpr float UPWARDS_MODIFIER = 3.0f;
  static constexpr float CANDY_SHRINK_TIME = 0.4f;  // seconds a destroyed candy takes to vanish
  static constexpr float EFFECT_LIFE = 2.0f;
  static constexpr float BOMB_SHRINK_TIME = 0.1f;
  static constexpr float BOMB_LIFE = 0.2f;

  engine::Ref<engine::GameObject> objExplode;  // the explosion effect, a child of the bomb, off
  bool willexplode = false;
  float radius = 7.0f;   // world units
  float power = 450.0f;  // explosion force at the centre, newtons

  // Explodes; with isDestroy the candies within radius shrink away and are
  // destroyed. Costs one overlap query and a push per body met.
  void OnExplode(bool isDestroy);

  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace PullGame
