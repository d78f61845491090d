#pragma once
// A donut. Include DonutColorGame.h, not this file.

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "src/games/DonutColorGame/game.h"

namespace DonutColorGame {

// A coloured donut with its shape mark (each ColorID has its own mark, so
// the colours need no colour vision). Its animator has the triggers
// "active" (lifted: it wobbles) and "idle" (at rest on a peg).
class DonutItem : public GameItem {
 public:
  engine::Ref<engine::Animator> _anim;  // optional
  int ColorID = 0;

  void OnActive();
  void OnIdle();
};

}  // namespace DonutColorGame
