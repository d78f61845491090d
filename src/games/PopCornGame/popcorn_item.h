#pragma once
// A piece of popcorn. Include PopCornGame.h, not this file.

#include "engine/core/core.h"
#include "src/games/PopCornGame/game_item.h"

namespace PopCornGame {

// One popped piece: a rigid body (in the template kinematic or without
// gravity, until the popper lets it fall) whose child objName carries the
// collider the marker lines see; the popper names that child "Popcorn_<n>"
// so every piece is told apart. While registered, a piece whose world
// height drops below Game::LOSE_HEIGHT calls Game::OnSetLose each frame.
class PopCornItem : public GameItem {
 public:
  engine::Ref<engine::GameObject> objName;

  void UpdateGame(float dt) override;
};

}  // namespace PopCornGame
