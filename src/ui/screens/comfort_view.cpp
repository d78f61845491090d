/*
 * Shows the comfort settings, switches them and runs the tap calibration. A button press copies
 * the current settings, changes one value and hands the whole set to the SoundSystem, or to
 * Comfort alone when there is none. The calibration pad starts a BeatCalibration, Update drives it
 * frame by frame, and EndCalibration stores or rejects the result. The texts depend on the
 * calibration state and the failed flag, so UpdateTexts has to follow a change of either.
 */
#include "src/ui/screens/comfort_view.h"

#include "engine/input/input.h"
#include "src/audio/audio.h"
#include "src/core/events/events.h"
#include "src/core/utils/logger.h"
#include "src/localization/localization.h"
#include "src/ui/screens/screen_support.h"

namespace {

// The key's text with {0} replaced by `value`.
std::string Formatted(const char* key, const std::string& value) {
  std::string text = Localization::GetTextWithID(key);
  // Only the first {0} is replaced; a text without one is returned unchanged.
  if (const std::size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
  return text;
}

}  // namespace

void ComfortView::OnLoaded() {
  UIView::OnLoaded();
  failed = false;
  ShowSwitches();
  UpdateTexts();
  if (engine::Image* light = beat.Get()) light->color = beatOff;
  if (EventListener* hub = EventListener::Instance()) {
    // The callback holds a Ref and checks it on each call, so a language change that arrives after
    // the view is gone is ignored.
    engine::Ref<ComfortView> self(this);
    languageSubscription_ = hub->SubscribeLanguageChanged([self] {
      if (ComfortView* view = self.Get()) view->UpdateTexts();
    });
  }
}

void ComfortView::OnUnloaded() {
  UIView::OnUnloaded();
  EndLanguageSubscription();
}

void ComfortView::OnDestroy() { EndLanguageSubscription(); }

// Called from both OnUnloaded and OnDestroy. The id is set to 0 at the end, so the second call
// returns at once.
void ComfortView::EndLanguageSubscription() {
  if (!languageSubscription_) return;
  if (EventListener* hub = EventListener::Instance()) hub->UnsubscribeLanguageChanged(languageSubscription_);
  languageSubscription_ = 0;
}

void ComfortView::ShowSwitch(engine::Image* image, bool on) {
  const std::size_t index = on ? ACTIVE : DEACTIVE;
  // With too few sprites or no image the switch keeps the picture it has.
  if (image && index < sprites.size()) image->sprite = sprites[index];
}

void ComfortView::ShowSwitches() {
  const ComfortSetting& now = Comfort::Current();
  ShowSwitch(reducedMotionSwitch.Get(), now.reducedMotion);
  ShowSwitch(largerTextsSwitch.Get(), now.largerTexts);
  ShowSwitch(colorBlindSwitch.Get(), now.colorBlind);
}

void ComfortView::UpdateTexts() {
  if (engine::Text* text = delayInfo.Get())
    text->text = Formatted("UI_TAP_DELAY", std::to_string(Comfort::Current().tapDelayMs));
  if (engine::Text* text = padLabel.Get())
    text->text = Localization::GetTextWithID(calibration.IsRunning() ? "UI_CALIBRATE_TAP" : "UI_CALIBRATE");
  if (engine::Text* text = statusInfo.Get()) text->text = failed ? Localization::GetTextWithID("UI_CALIBRATE_FAILED") : "";
}

// The member pointer picks the switch to flip, so the three buttons share this code. Starting from
// a copy of the current settings keeps the other options and the tap delay as they are.
void ComfortView::Toggle(bool ComfortSetting::*option) {
  ComfortSetting wanted = Comfort::Current();
  wanted.*option = !(wanted.*option);
  if (SoundSystem* sound = SoundSystem::Instance()) sound->SetComfort(wanted);
  else Comfort::Apply(wanted);  // for this run only: nothing can store it
  ShowSwitches();
  screens::PlaySound(SoundIDs::SFX_UI_ACCEPT);
}

void ComfortView::OnReducedMotionPressed() { Toggle(&ComfortSetting::reducedMotion); }
void ComfortView::OnLargerTextsPressed() { Toggle(&ComfortSetting::largerTexts); }
void ComfortView::OnColorBlindPressed() { Toggle(&ComfortSetting::colorBlind); }

void ComfortView::OnCalibratePressed() {
  // The same clock as in Update; beats and taps could not be compared if they were timed on
  // different ones.
  const double now = engine::Time::GetTimeDouble();
  // The press that starts the run is not counted as a tap; only presses during the run are.
  if (calibration.IsRunning()) {
    calibration.Tap(now);
    return;
  }
  failed = false;
  calibration.Start(now);
  UpdateTexts();
}

void ComfortView::EndCalibration() {
  int delayMs = 0;
  std::string why;
  // Finish also ends the run, so the UpdateTexts below puts the pad's normal label back. On
  // failure delayMs is not used and the old delay stays.
  failed = !calibration.Finish(delayMs, &why);
  if (failed) {
    Logger::Info("calibration not taken: " + why, Comfort::TAG);
  } else {
    ComfortSetting wanted = Comfort::Current();
    wanted.tapDelayMs = delayMs;
    if (SoundSystem* sound = SoundSystem::Instance()) sound->SetComfort(wanted);
    else Comfort::Apply(wanted);
  }
  // Update no longer counts flashLeft down once the run has ended, so the light is put out here.
  if (engine::Image* light = beat.Get()) light->color = beatOff;
  UpdateTexts();
}

void ComfortView::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && !IsInAnimation()) {
    OnClose();
    return;
  }
  if (!calibration.IsRunning()) return;
  const double now = engine::Time::GetTimeDouble();
  // The old flash is counted down before Step is asked, so a beat that starts in this frame gets
  // its full FLASH time.
  if (flashLeft > 0) {
    flashLeft -= engine::Time::DeltaTime();
    if (flashLeft <= 0)
      if (engine::Image* light = beat.Get()) light->color = beatOff;
  }
  if (calibration.Step(now)) {
    flashLeft = FLASH;
    if (engine::Image* light = beat.Get()) light->color = beatOn;
    screens::PlaySound(beatSound);
  }
  // Checked after the beat step: with the last beat recorded at 5.2 s and a TAIL of 0.5 s, the run
  // ends in the first frame at or after 5.7 s.
  if (calibration.IsOver(now)) EndCalibration();
}

void OpenViewButton::OnPressed() {
  screens::PlaySound(SoundIDs::SFX_UI_ACCEPT);
  screens::PushIfPresent(path, UILayer::FOREGROUND);
}

DW_REGISTER_COMPONENT(ComfortView, "ComfortView") {
  t.Base<UIView>();
  t.Field("reducedMotionSwitch", &ComfortView::reducedMotionSwitch);
  t.Field("largerTextsSwitch", &ComfortView::largerTextsSwitch);
  t.Field("colorBlindSwitch", &ComfortView::colorBlindSwitch);
  t.Field("sprites", &ComfortView::sprites);
  t.Field("delayInfo", &ComfortView::delayInfo);
  t.Field("padLabel", &ComfortView::padLabel);
  t.Field("statusInfo", &ComfortView::statusInfo);
  t.Field("beat", &ComfortView::beat);
  t.Field("beatOn", &ComfortView::beatOn);
  t.Field("beatOff", &ComfortView::beatOff);
  t.Field("beatSound", &ComfortView::beatSound);
  t.Method("OnReducedMotionPressed", &ComfortView::OnReducedMotionPressed);
  t.Method("OnLargerTextsPressed", &ComfortView::OnLargerTextsPressed);
  t.Method("OnColorBlindPressed", &ComfortView::OnColorBlindPressed);
  t.Method("OnCalibratePressed", &ComfortView::OnCalibratePressed);
}

DW_REGISTER_COMPONENT(OpenViewButton, "OpenViewButton") {
  t.Field("path", &OpenViewButton::path);
  t.Method("OnPressed", &OpenViewButton::OnPressed);
}
