#pragma once
// The catch-them game's stack. Include CatchThemGame.h, not this file.

#include <vector>

#include "engine/core/core.h"

namespace CatchThemGame {

class StackItem;

// The plate and everything caught on it, bottom first. The stack's object
// slides along x only; its parent and the item root share one frame, so a
// stacked item's box shifted by offsetX is in the falling item's frame.
class Stack : public engine::Component {
 public:
  std::vector<engine::Ref<StackItem>> items;  // bottom first; the plate is first
  float offsetX = 0;                          // the stack's current local x
  float offsetRange = 2;                      // content: the largest |offsetX|

  // Parents the item to the stack keeping its world placement, moves it by
  // (-offsetX, 0) into the stack's frame and puts it on top. O(1).
  void Attach(StackItem* item);
  // Slides the stack by dx, kept within +-offsetRange. O(1).
  void Move(float dx);
  // Resolves the falling item against every stacked item, top first, and
  // then against the floor (y 0): it lands on the top (caught), is lost on
  // a lower item or on the floor (dropped again), is drawn onto the stack's
  // side, or, when harmful, loses the level on any contact and moves on
  // when it reaches the floor. Tells the item's game. O(stack size).
  void CheckFallingItem(StackItem* f);

  // The stacked item on top, or none.
  StackItem* Top() const;
  // The stack's horizontal extent in its own frame (without offsetX):
  // the smallest min.x and the largest max.x of its items; false when empty.
  bool Extent(float& left, float& right) const;
};

}  // namespace CatchThemGame
