#pragma once
// A piece of popcorn. Include PopCornGame.h, not this file.

#include "engine/core/core.h"
#include "src/games/PopCornGame/game_item.h"

namespace PopCornGame {

// One popped piece: a rigid body (in the template kinematic or without
// gravity, until the popper lets it fall); objName is the object whose
// collider the marker lines see, and the popper names it "Popcorn_<n>" so
// every piece is told apart. The shipped template points it at the piece
// itself: a lone sphere on the body's own object is simulated as a plain
// sphere, much cheaper than a child collider in a compound. While registered, a piece whose world
// height drops below Game::LOSE_HEIGHT calls Game::OnSetLose each frame.
class PopCornItem : public GameItem {
 public:
  engine::Ref<engine::GameObject> objName;

  void UpdateGame(float dt) override;
};

}  // namespace PopCornGame
