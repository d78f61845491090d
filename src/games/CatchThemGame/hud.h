#pragma once
// The catch-them game's in-level screen. Include CatchThemGame.h, not this file.

#include "engine/core/core.h"
#include "src/ui/viewstack/viewstack.h"

namespace CatchThemGame {

// The screen "UI/HUD/CatchThem" over the level: the tutorial (a finger
// sliding the plate) shows until the first touch. None of its graphics take
// pointer hits, so the drag surface behind it gets every press.
class HUD : public UIView {
 public:
  static constexpr const char* PATH = "UI/HUD/CatchThem";

  engine::Ref<engine::GameObject> Tuto;  // the tutorial (optional)

  // Switches the tutorial off; nothing when it is already off or missing.
  void HideTutorial();
  bool IsTutorialShown() const;
};

}  // namespace CatchThemGame
