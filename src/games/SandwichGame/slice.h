#pragma once
// A slice of food on a stack. Include SandwichGame.h, not this file.

#include "engine/core/core.h"

namespace SandwichGame {

class Stack;

// Set on each slice template: bread is a cap. A slice is a child of its
// stack's node, centred on the stack's vertical axis; its height is the
// room it takes in the stack.
class Slice : public engine::Component {
 public:
  bool isCap = false;         // bread
  float height = 0.2f;        // world units
  engine::Ref<Stack> stack;   // the stack that holds it (set by the stack)
};

}  // namespace SandwichGame
