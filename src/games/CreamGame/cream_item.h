#pragma once
// A slot of the cream game's spiral. Include CreamGame.h, not this file.

#include "engine/core/core.h"
#include "src/games/CreamGame/game_item.h"

namespace CreamGame {

// One slot: its object sits on the cone's axis turned to the slot's angle;
// tfDisplay, a child, marks where the dollop lands.
class CreamItem : public GameItem {
 public:
  engine::Ref<engine::Transform> tfDisplay;

  // Puts tfDisplay at local (0, 0, rad).
  void SetRadius(float rad);
};

}  // namespace CreamGame
