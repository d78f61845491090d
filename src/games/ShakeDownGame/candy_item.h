#pragma once
// A candy of the shake-down game. Include ShakeDownGame.h, not this file.

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "src/audio/audio.h"
#include "src/games/ShakeDownGame/game.h"

namespace ShakeDownGame {

// A candy with a rigid body. Each frame while it is in play and has not
// scored, a world y below OUT_Y marks it done, shows burst (if set) where it
// left, shrinks it away and destroys it after DESTROY_DELAY seconds, and
// scores one for the game: exactly once, however long it keeps falling.
// A knock on the jar or on another candy clinks (throttled for all candies).
class CandyItem : public GameItem {
 public:
  static constexpr float OUT_Y = -10.0f;
  static constexpr float DESTROY_DELAY = 0.5f;
  // Relative speed (units per second) below which a contact makes no sound.
  static constexpr float CLINK_SPEED = 1.5f;

  bool isDone = false;                   // the candy has scored
  engine::AssetRef<engine::Prefab> burst;  // shown where it scored (optional)
  SoundIDs sfxClink = SoundIDs::SFX_IMPACT_SQUISHY_1;
  SoundIDs sfxClinkLast = SoundIDs::SFX_IMPACT_SQUISHY_3;

  void UpdateGame(float dt) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace ShakeDownGame
