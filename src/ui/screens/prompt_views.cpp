/*
 * Runs the rating, update and tracking-consent prompts, whose buttons report to the attribution
 * SDK or ask for consent and then open the store page or close the screen. The consent prompt
 * itself comes from outside: SetConsentPrompt stores it in one static hook shared by every
 * ATTView, and OnTrackingEnable reads it when pressed, so it must be installed before then to have
 * an effect.
 */
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"
#include "platform/url/url.h"
#include "src/core/progression/progression.h"
#include "src/ui/screens/prompt_views.h"
#include "src/ui/screens/screen_support.h"
#include "src/ui/screens/screens.h"

namespace {

// The local static is built on first use, so a prompt can be installed even during static
// initialisation.
ATTView::ConsentPrompt& ConsentPromptHook() {
  static ATTView::ConsentPrompt prompt;
  return prompt;
}

}  // namespace

void OpenGameStorePage() {
  platform::url::Open(platform::url::StorePageAddress(platform::sdk::Device::ApplicationIdentifier()));
}

// ---- Rating ------------------------------------------------------------------------

void RateView::OnRatingButtonPressed() {
  platform::sdk::Attribution::RateApp();
  OpenGameStorePage();
}

// A layout without the button passes null on to ScreenRectOf.
engine::Rect RateView::GetCloseButtonScreenRect() const {
  engine::Transform* button = GetTransform()->Find(CLOSE_BUTTON_PATH);
  return screens::ScreenRectOf(button ? button->GetGameObject() : nullptr);
}

// ---- Update ------------------------------------------------------------------------

void UpdateView::Show() {
  UIManager* manager = UIManager::Instance();
  if (!manager) {
    platform::log::Info("Screens: no view manager; the update prompt is not shown");
    return;
  }
  manager->PushView(PATH, UILayer::FOREGROUND);
}

void UpdateView::OnLoaded() {
  UIView::OnLoaded();
  ScreenHooks::UpdateCrossPromoButton(crossPromoButton.Get());
}

void UpdateView::OnUpdateButtonPressed() {
  platform::sdk::Attribution::LogEvent("press_update_button", "");
  OpenGameStorePage();
}

// ---- Tracking consent ----------------------------------------------------------------

void ATTView::SetConsentPrompt(ConsentPrompt prompt) { ConsentPromptHook() = std::move(prompt); }

// With no prompt installed this only closes the screen. Ads are set up as soon as the prompt
// returns true, without waiting here for done.
void ATTView::OnTrackingEnable() {
  if (const ConsentPrompt& prompt = ConsentPromptHook()) {
    // Copied because the screen closes below and the answer may come after the view is gone.
    std::function<void()> done = callback;
    const bool asked = prompt([done] {
      if (done) done();
    });
    GameApplication* app = GameApplication::Instance();
    if (asked && app) app->SetupAds();
  }
  OnClose();
}

void ATTView::OnRatingButtonPressed() {
  platform::sdk::Attribution::LogEvent("android_rating", "");
  OpenGameStorePage();
}

DW_REGISTER_COMPONENT(RateView, "RateView") {
  t.Base<UIView>();
  t.Method("OnRatingButtonPressed", &RateView::OnRatingButtonPressed);
  t.Method("OnClose", &RateView::OnClose);
}

DW_REGISTER_COMPONENT(UpdateView, "UpdateView") {
  t.Base<UIView>();
  t.Field("crossPromoButton", &UpdateView::crossPromoButton);
  t.Field("gameInfo", &UpdateView::gameInfo);
  t.Method("OnUpdateButtonPressed", &UpdateView::OnUpdateButtonPressed);
  t.Method("OnClose", &UpdateView::OnClose);
}

// The callback is not a registered field, so code has to set it on the view.
DW_REGISTER_COMPONENT(ATTView, "ATTView") {
  t.Base<UIView>();
  t.Method("OnTrackingEnable", &ATTView::OnTrackingEnable);
  t.Method("OnRatingButtonPressed", &ATTView::OnRatingButtonPressed);
  t.Method("OnClose", &ATTView::OnClose);
}

DW_REGISTER_COMPONENT(Connect, "Connect") { t.Base<UIView>(); }
