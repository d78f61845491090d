#pragma once
// A falling fruit or dropping of the fruit-forecast game. Include
// FruitForecastGame.h, not this file.

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "src/games/FruitForecastGame/game_item.h"

namespace FruitForcecastGame {

// Falls under the world gravity (its template carries the rigid body) and
// counts at most once, only while it belongs to a game: entering a trigger
// (the basket's catch zone) scores +1 for a fruit and -1 for a dropping and
// removes it at once; touching a solid body first scores +1 for a dropping
// (avoided) and nothing for a fruit (lost), and removes it a second later.
class DropItem : public GameItem {
 public:
  // Seconds a landed item stays before it is removed.
  static constexpr float LANDED_TIME = 1.0f;

  bool isPoop = false;    // the item is a dropping
  bool canScore = true;   // the item has not counted yet
  engine::AssetRef<engine::Prefab> catchEffect;  // burst where it is caught (optional)
  engine::AssetRef<engine::Prefab> landEffect;   // burst where it lands (optional)

  void OnTriggerEnter(engine::Collider* other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // The radius of the item's sphere in world units, 0 without one.
  float GetRadius() const;

 private:
  void Burst(const engine::AssetRef<engine::Prefab>& effect, engine::Vector3 at) const;
};

}  // namespace FruitForcecastGame
