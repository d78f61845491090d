#pragma once
// A falling or stacked item of the catch-them game. Include CatchThemGame.h,
// not this file.

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "src/games/CatchThemGame/game_item.h"

namespace CatchThemGame {

// An item with a logical box: `position` is its bottom centre in the frame
// of its parent (the item root while it falls, the stack once caught), and
// the box spans min = (x - width/2, y) to max = (x + width/2, y + height).
// The object's own origin is that bottom centre, so its art sits above it.
// Its animator (on the same object, optional) has the trigger "Disappear",
// whose clip takes the item out of view.
class StackItem : public GameItem {
 public:
  bool isHarmful = false;                  // content: catching it loses the level
  engine::Ref<engine::Transform> look;     // the art, for the pop and squash tweens (optional)

  // Run-time; local units of the parent's frame.
  engine::Vector2 size{0, 0};              // the box collider's width and height
  engine::Vector2 position{0, 0};
  engine::Vector2 min{0, 0};
  engine::Vector2 max{0, 0};
  float slideTime = 0;                     // swing phase, advanced by slidePingPongSpeed per second
  float lastSlideX = 0;                    // the swing offset already applied
  float fallSpeed = 1;                     // local units per second
  float slidePingPongRange = 0;            // half-width of the swing
  float slidePingPongSpeed = 0;            // phase units per second; a swing takes 2 / speed s

  // Takes the animator of the same object.
  void Awake() override;
  // size from the box collider (times the object's scale), slideTime 0,
  // position (0, 0), lastSlideX 0. The corners follow at the first Move.
  void BeginGame() override;

  // position += offset, the corners recomputed, the object placed at
  // (position.x, position.y, 0) in its parent.
  void Move(engine::Vector2 offset);
  // One frame of the fall: the swing phase advances, the item moves to the
  // new swing offset and down by fallSpeed * dt. O(1).
  void UpdateFall(float dt);
  // "Disappear" on the animator; without one the item is deleted at once.
  void Disappear();
  // Pops the art in from small, or squashes it as it lands (with a look).
  void PopIn();
  void Squash();

  engine::Vector2 GetMin() const { return min; }
  engine::Vector2 GetMax() const { return max; }
  bool HasDisappeared() const { return disappeared_; }

  // The swing offset at phase `time` for half-width `range`: a triangle wave
  // through a quadratic ease in and out, -range -> 0 -> +range and back,
  // slow at the ends. Pure; the solver predicts with it.
  static float Swing(float time, float range);

 private:
  engine::Ref<engine::Animator> animator_;
  bool disappeared_ = false;
};

}  // namespace CatchThemGame
