#include "src/ui/screens/screen_support.h"
#include "src/ui/screens/screens.h"

void WrongView::OnLoaded() {
  UIView::OnLoaded();
  // The icon's end needs no answer here; the subscription only marks it as owned.
  if (ResultIcon* icon = result.Get()) subscription_ = icon->OnFinishPlaying.Subscribe([] {});
}

void WrongView::OnUnloaded() {
  UIView::OnUnloaded();
  OnDestroy();
}

void WrongView::OnDestroy() {
  if (!subscription_) return;
  if (ResultIcon* icon = result.Get()) icon->OnFinishPlaying.Unsubscribe(subscription_);
  subscription_ = 0;
}

void WrongView::TriggerFailed(engine::Vector3 pos) {
  if (ResultIcon* icon = result.Get()) {
    // Off and on again restarts the icon from its first frame.
    icon->SetActive(false);
    icon->SetActive(true);
  }
  HapticFeedback::Generate(UIFeedbackType::Warning);
  screens::PlaySound(SoundIDs::SFX_LOSE);
  if (ResultIcon* icon = result.Get()) icon->PlayAnimation(false);
  if (engine::Transform* target = objPos.Get()) {
    // Laid out first, so the next layout keeps the position instead of the rectangle's fields.
    if (auto* rect = target->GetGameObject()->GetComponent<engine::RectTransform>()) rect->GetRect();
    target->SetPosition({pos.x, pos.y, target->GetPosition().z});
  }
}

DW_REGISTER_COMPONENT(WrongView, "WrongView") {
  t.Base<UIView>();
  t.Field("result", &WrongView::result);
  t.Field("objPos", &WrongView::objPos);
  t.Call(
      "TriggerFailed",
      [](WrongView& view, const engine::Value& value) {
        engine::Vector3 pos{0.0f};
        if (const auto* v2 = std::get_if<engine::Vector2>(&value)) pos = {v2->x, v2->y, 0.0f};
        if (const auto* v3 = std::get_if<engine::Vector3>(&value)) pos = *v3;
        view.TriggerFailed(pos);
      },
      true);
}
