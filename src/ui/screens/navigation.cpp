// What keyboard and pad navigation means in the game's screens: the focus
// stays inside the view on top (the overlay first), a view other than the
// game view is a menu, and back presses the top view's close button.

#include <array>

#include "engine/ui/ui.h"
#include "src/ui/screens/controls.h"
#include "src/ui/screens/game_view.h"

namespace {

UIView* TopView() {
  UIManager* ui = UIManager::Instance();
  if (!ui) return nullptr;
  for (int layer = static_cast<int>(UILayer::COUNT) - 1; layer >= 0; --layer) {
    const std::vector<engine::Ref<UIView>>& stack = ui->GetStack(static_cast<UILayer>(layer));
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
      if (UIView* view = it->Get(); view && view->IsActiveAndEnabled()) return view;
  }
  return nullptr;
}

engine::UISystem::FocusScope Scope() {
  ApplyControls();
  UIView* top = TopView();
  if (!top) return {};
  return {top->GetGameObject(), engine::ComponentCast<GameView>(top) == nullptr};
}

// The names the screens give their close buttons.
constexpr std::array<const char*, 3> CLOSE_NAMES{"CloseButton", "Close", "Back"};

engine::Button* CloseButtonUnder(engine::GameObject* root) {
  for (engine::Button* button : root->GetComponentsInChildren<engine::Button>()) {
    const std::string& name = button->GetGameObject()->GetName();
    if (!button->IsActiveAndEnabled() || !button->IsInteractable()) continue;
    for (const char* close : CLOSE_NAMES)
      if (name == close) return button;
  }
  return nullptr;
}

void Back() {
  UIManager* ui = UIManager::Instance();
  UIView* top = TopView();
  // A screen still coming or going is not closed twice.
  if (!ui || !ui->IsReady() || !top) return;
  engine::Button* close = CloseButtonUnder(top->GetGameObject());
  if (!close) return;  // the game view and the result screen have no way back
  engine::UISystem& system = engine::UISystem::Current();
  engine::Selectable* focused = system.KeyFocus();
  system.SetKeyFocus(close);
  system.SubmitFocus();
  system.SetKeyFocus(focused);
}

[[maybe_unused]] const bool registered = (engine::UISystem::SetNavigationHandlers({Scope, Back}), true);

}  // namespace
