#pragma once
// The comfort screen and the button that opens a screen. Include screens.h,
// not this file.

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "src/audio/audio.h"
#include "src/core/comfort/comfort.h"
#include "src/ui/viewstack/viewstack.h"

// A short calibration of the player's tap delay: BEATS beats, INTERVAL
// seconds apart after LEAD_IN seconds, each shown and heard by the screen;
// the player taps on each. The beats are timed when they are shown (the
// frame's time), the taps when they arrive, on one clock; TapDelayEstimate
// turns them into the delay. Pure timing, no engine calls.
class BeatCalibration {
 public:
  static constexpr int BEATS = 8;
  static constexpr double INTERVAL = 0.6;  // seconds: slow enough to tap along
  static constexpr double LEAD_IN = 1.0;   // seconds before the first beat
  static constexpr double TAIL = 0.5;      // seconds after the last beat for its tap

  void Start(double now);
  bool IsRunning() const { return running_; }
  // Advances to `now`; true when a beat is due now (it is recorded at `now`).
  bool Step(double now);
  // A tap while running (ignored otherwise).
  void Tap(double now);
  // True once the last beat's tap time is over.
  bool IsOver(double now) const;
  // Ends the run and estimates the delay (see TapDelayEstimate).
  bool Finish(int& delayMs, std::string* why = nullptr);

  const std::vector<double>& Beats() const { return beats_; }
  const std::vector<double>& Taps() const { return taps_; }

 private:
  bool running_ = false;
  double start_ = 0;
  std::vector<double> beats_, taps_;
};

// "UI/Views/Comfort" on FOREGROUND, from the settings screen's Comfort
// button: three switches (reduced motion, larger texts, colour-blind
// colours) stored at once through SoundSystem::SetComfort, the tap delay in
// milliseconds, and the calibration pad: the first press starts a
// BeatCalibration (the beat flashes `beat` and plays `beatSound`), later
// presses are the taps; at the end a good estimate is stored and shown, a
// poor one keeps the old delay and shows UI_CALIBRATE_FAILED. The close
// button and Escape go back. Each call costs a few look-ups.
class ComfortView : public UIView {
 public:
  static constexpr int ACTIVE = 0;    // sprites index of a switch that is on
  static constexpr int DEACTIVE = 1;  // and of one that is off
  static constexpr float FLASH = 0.12f;  // seconds a beat stays lit

  // ---- Set in content -----------------------------------------------------
  engine::Ref<engine::Image> reducedMotionSwitch;
  engine::Ref<engine::Image> largerTextsSwitch;
  engine::Ref<engine::Image> colorBlindSwitch;
  std::vector<std::string> sprites;  // [ACTIVE], [DEACTIVE]: resource paths of the switch pictures
  engine::Ref<engine::Text> delayInfo;   // "Tap delay: 120 ms"
  engine::Ref<engine::Text> padLabel;    // "Calibrate", then "Tap on the beat!"
  engine::Ref<engine::Text> statusInfo;  // the failure line, else empty
  engine::Ref<engine::Image> beat;       // lit on each beat
  engine::Color beatOn{1.0f, 0.83f, 0.3f, 1.0f};
  engine::Color beatOff{0.85f, 0.78f, 0.7f, 1.0f};
  SoundIDs beatSound = SoundIDs::SFX_IMPACT_SOFT_1;

  // ---- Buttons --------------------------------------------------------------
  void OnReducedMotionPressed();
  void OnLargerTextsPressed();
  void OnColorBlindPressed();
  void OnCalibratePressed();

  // ---- What tests read --------------------------------------------------------
  const BeatCalibration& Calibration() const { return calibration; }

  // ---- View hooks ---------------------------------------------------------------
  void OnLoaded() override;
  void OnUnloaded() override;
  void OnDestroy() override;
  void Update() override;
  void UpdateTexts();

 private:
  void Toggle(bool ComfortSetting::*option);
  void ShowSwitches();
  void ShowSwitch(engine::Image* image, bool on);
  void EndCalibration();
  void EndLanguageSubscription();

  BeatCalibration calibration;
  float flashLeft = 0;
  bool failed = false;
  int languageSubscription_ = 0;
};

// A button that opens a screen: OnPressed plays SFX_UI_ACCEPT and pushes
// `path` on FOREGROUND (nothing, with one line, when the template is missing).
class OpenViewButton : public engine::Component {
 public:
  std::string path;
  void OnPressed();
};
