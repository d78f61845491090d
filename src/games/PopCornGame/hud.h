#pragma once
// The popcorn game's in-level screen. Include PopCornGame.h, not this file.

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "src/ui/viewstack/viewstack.h"

namespace PopCornGame {

// The screen "UI/HUD/PopCorn" on the foreground layer while a popcorn level
// runs. Its animator _anim (on a child, so the view's own show and hide stay
// apart) has the triggers "check" (the countdown shows and runs down) and
// "idle" (it goes away).
class HUD : public UIView {
 public:
  engine::Ref<engine::Animator> _anim;

  // Fires "check"; a pending "idle" is dropped first, so a cancel that the
  // animator has not consumed yet cannot end the new countdown. O(1).
  void StartCheck();
  // Fires "idle"; a pending "check" is dropped first. O(1).
  void CancelCheck();
};

}  // namespace PopCornGame
