/*
 * Switches the tutorial object off and reports its own active flag; a missing tutorial counts as
 * not shown, so neither call needs one assigned.
 */
#include "src/games/CatchThemGame/CatchThemGame.h"

namespace CatchThemGame {

void HUD::HideTutorial() {
  if (engine::GameObject* tuto = Tuto.Get()) tuto->SetActive(false);
}

bool HUD::IsTutorialShown() const {
  engine::GameObject* tuto = Tuto.Get();
  return tuto && tuto->IsActiveSelf();
}

}  // namespace CatchThemGame

DW_REGISTER_COMPONENT(CatchThemGame::HUD, "CatchThemGame.HUD") {
  t.Base<UIView>();
  t.Field("Tuto", &CatchThemGame::HUD::Tuto);
  t.Method("HideTutorial", &CatchThemGame::HUD::HideTutorial);
}
