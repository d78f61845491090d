#pragma once
// A stick (pin) of the pull game. Include PullGame.h, not this file.

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "src/games/PullGame/game_item.h"

namespace PullGame {

// Holds a compartment shut until it is pulled out towards +x. Its pointer
// events (through the 3D raycaster) reach OnPointerDown, OnDrag and
// OnPointerUp; all three ignore events before the game is ready, while the
// stick is leaving, and from a second finger (pointer id above 0).
class StickItem : public GameItem {
 public:
  static constexpr float PULL_DISTANCE = 1.0f;  // pulled further than this, the stick is gone at once
  static constexpr float SLIDE_DISTANCE = 2.0f;  // a release slides it out this far ...
  static constexpr float SLIDE_TIME = 0.2f;      // ... in this many seconds

  bool isAutoMove = true;  // a release pulls the stick out by itself
  bool isDragging = false;
  float lastDragX = 0;      // world x of the last pointer hit
  bool isDeath = false;     // leaving
  float movingDistance = 0;  // total distance pulled

  void OnPointerDown(engine::BaseEventData* data);
  void OnDrag(engine::BaseEventData* data);
  void OnPointerUp(engine::BaseEventData* data);

  // Pulls by d world units along local x; a pull backwards (d < 0) is
  // ignored. Past PULL_DISTANCE in total the stick's object is destroyed.
  void Move(float d);

 private:
  // The event as a pointer event this stick listens to now, or null.
  engine::PointerEventData* Accept(engine::BaseEventData* data) const;
  void Leave();
};

}  // namespace PullGame
