/*
 * Fades the brand screen by tweening object alpha and tells the view stack how long to wait.
 * OnLoaded makes both logos transparent; each play call then raises the inherited
 * isInMenuTransision flag and starts a routine that launches the fades, waits and lowers the flag.
 * The waits are timed apart from the tweens, so both must keep using fadingTime.
 */
#include "src/ui/screens/screen_support.h"
#include "src/ui/screens/screens.h"

namespace {

// What fades an object: its CanvasGroup (the whole subtree) or its first graphic.
engine::IColorTarget* AlphaTarget(engine::GameObject* object, engine::Object** owner) {
  if (!object) return nullptr;
  // The same component is handed back in two types, as owner and as color target; owner stays
  // untouched when nothing is found.
  if (auto* group = object->GetComponent<engine::CanvasGroup>()) return *owner = group, group;
  if (auto* graphic = object->GetComponent<engine::Graphic>()) return *owner = graphic, graphic;
  return nullptr;
}

void SetAlpha(engine::GameObject* object, float alpha) {
  engine::Object* owner = nullptr;
  if (engine::IColorTarget* target = AlphaTarget(object, &owner)) target->SetAlpha(alpha);
}

void FadeTo(engine::GameObject* object, float alpha, float seconds) {
  engine::Object* owner = nullptr;
  engine::IColorTarget* target = AlphaTarget(object, &owner);
  if (!target) return;
  engine::Tweens::Fade(
      owner, [target] { return target->GetAlpha(); }, [target](float a) { target->SetAlpha(a); }, alpha, seconds)
      .SetEase(engine::Ease::Linear);
}

}  // namespace

void SplashView::OnLoaded() {
  UIView::OnLoaded();
  // Zero before the show begins, so the fade-in has a range to cover; the background is left alone
  // and fades only on hide.
  SetAlpha(logo.Get(), 0.0f);
  SetAlpha(sublogo.Get(), 0.0f);
}

void SplashView::PlayShowAnimation() {
  // Must be up when this call returns: the push checks IsInAnimation next and would otherwise take
  // the show as finished.
  isInMenuTransision = true;
  StartRoutine(FadingIn());
}

void SplashView::PlayHideAnimation() {
  isInMenuTransision = true;
  StartRoutine(FadingOut());
}

engine::Routine SplashView::FadingIn() {
  FadeTo(logo.Get(), 1.0f, fadingTime);
  FadeTo(sublogo.Get(), 1.0f, fadingTime);
  co_await engine::WaitForSeconds{0.1f};
  screens::PlaySound(SoundIDs::SFX_SONIC_BRAND);
  co_await engine::WaitForSeconds{fadingTime};
  isInMenuTransision = false;
}

engine::Routine SplashView::FadingOut() {
  FadeTo(background.Get(), 0.0f, fadingTime);
  FadeTo(logo.Get(), 0.0f, fadingTime);
  FadeTo(sublogo.Get(), 0.0f, fadingTime);
  co_await engine::WaitForSeconds{fadingTime};
  isInMenuTransision = false;
}

DW_REGISTER_COMPONENT(SplashView, "SplashView") {
  t.Base<UIView>();
  t.Field("logo", &SplashView::logo);
  t.Field("background", &SplashView::background);
  t.Field("sublogo", &SplashView::sublogo);
  t.Field("fadingTime", &SplashView::fadingTime);
}
