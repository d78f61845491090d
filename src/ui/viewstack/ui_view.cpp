/*
 * Plays a view's show and hide through animator triggers and asks the manager to close it.
 * PlayTrigger raises isInMenuTransision when an animation starts, the view stack waits on that
 * flag, and the OnEnd methods lower it when the clip's end event calls them.
 */
#include "src/core/utils/logger.h"
#include "src/ui/viewstack/ui_manager.h"
#include "src/ui/viewstack/ui_view.h"

namespace {
constexpr const char* TAG = "[UIView]";
}

void UIView::Awake() { animator = GetComponent<engine::Animator>(); }

bool UIView::PlayTrigger(const char* trigger) {
  engine::Animator* a = animator.Get();
  // An animator that cannot run would never send the end event and would
  // hold the whole view stack; such a view shows and hides at once.
  if (!a || !a->IsActiveAndEnabled() || !a->HasController()) return false;
  const engine::AnimatorController* controller = a->controller.Get();
  int parameter = controller->FindParameter(trigger);
  // A parameter with the right name but another type is refused as well, because only a trigger
  // can start the clip.
  if (parameter < 0 || controller->parameters[parameter].type != engine::AnimatorParameterType::Trigger) {
    Logger::Warning("\"" + GetGameObject()->GetName() + "\": controller \"" + controller->GetPath() + "\" has no trigger \"" +
                        trigger + "\"; the view changes without animation",
                    TAG);
    return false;
  }
  a->SetTrigger(trigger);
  // Raised here and not in the OnStart event, because the manager checks the flag right after the
  // Play call, before a clip event may have arrived.
  isInMenuTransision = true;
  return true;
}

// The result can be ignored: when nothing plays, the flag stays down and the manager does not
// wait.
void UIView::PlayShowAnimation() { PlayTrigger("Show"); }

void UIView::PlayHideAnimation() { PlayTrigger("Hide"); }

void UIView::OnClose() {
  UIManager* manager = UIManager::Instance();
  if (!manager) {
    Logger::Warning("\"" + GetGameObject()->GetName() + "\" cannot close: there is no UIManager", TAG);
    return;
  }
  manager->PopView(layer);
}

bool UIView::IsActive() const { return GetGameObject()->IsActiveSelf(); }

void UIView::SetActive(bool value) { GetGameObject()->SetActive(value); }

void UIView::Destroy() { engine::Destroy(GetGameObject()); }

// Clips and buttons call these methods by the registered strings, so changing one breaks content
// that uses it; a lost OnEndPlayingAnimShow call would keep the stack waiting.
DW_REGISTER_COMPONENT(UIView, "UIView") {
  t.Field("isFullscreen", &UIView::isFullscreen);
  t.Method("OnStartPlayingAnimShow", &UIView::OnStartPlayingAnimShow);
  t.Method("OnEndPlayingAnimShow", &UIView::OnEndPlayingAnimShow);
  t.Method("OnStartPlayingAnimHide", &UIView::OnStartPlayingAnimHide);
  t.Method("OnEndPlayingAnimHide", &UIView::OnEndPlayingAnimHide);
  t.Method("OnClose", &UIView::OnClose);
}
