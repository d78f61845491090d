#pragma once
// The punch-fruit game, its item base and the fruit marker. Include
// PunchFruitGame.h, not this file.

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "src/audio/audio.h"
#include "src/games/controls/controls.h"
#include "src/games/framework/framework.h"

namespace PunchFruitGame {

class GameItem;
class TimeItem;

// A timing game. The gauge's animation opens and closes a perfect window
// (its events reach the gauge's TimeItem, which sets isPerfect). A tap
// inside the window scores one and turns the boxing hand from startZ a
// step towards endZ; a tap outside fires the gauge's "fail" trigger, shakes
// the camera and locks taps for FAIL_LOCK seconds. At CompleteScore the
// hand swings back, punches, the fruits under tfFood burst apart, and the
// level is won WIN_DELAY seconds later. There is no loss.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  static constexpr float GAUGE_DELAY = 0.1f;   // begin -> gauge shown
  static constexpr float FAIL_LOCK = 0.5f;     // taps ignored after a fail
  static constexpr float HAND_TURN = 0.1f;     // every turn of the hand
  static constexpr float SWING_Z = -4.0f;      // the swing back before the punch
  static constexpr float WIN_DELAY = 1.0f;     // the burst -> SetWin
  // The whole win sequence: wait, swing, punch, burst, wait.
  static constexpr float WIN_SEQUENCE = 3 * HAND_TURN + WIN_DELAY;

  // ---- content ----
  engine::Ref<engine::Transform> tfHand;    // turned about its local z
  engine::Ref<engine::Transform> tfFood;    // parent of the fruits (FoodItem + kinematic Rigidbody)
  engine::Ref<CameraShake> shake;           // shaken on a fail and at the punch
  engine::Ref<engine::Animator> _animTime;  // the gauge; trigger "fail"; its object carries the TimeItem
  float startZ = -20;                       // the hand's angle at score 0, degrees
  float endZ = -50;                         // ... at CompleteScore, and the punch
  float dtVelocity = 100;                   // bound of the fruits' random spin
  // Optional looks: played where the fist lands and over the fruit when it
  // bursts; a pop on each perfect tap (under the gauge's window).
  engine::Ref<engine::ParticleBurst> punchBurst;
  engine::Ref<engine::ParticleBurst> fruitBurst;
  engine::Ref<engine::ParticleBurst> perfectBurst;
  // Sounds, by id: a perfect tap (one drawn from sfxPerfect..sfxPerfectLast),
  // a failed tap, the swing, the punch, the burst, the win.
  SoundIDs sfxPerfect = SoundIDs::SFX_COLLECT_ITEM_1;
  SoundIDs sfxPerfectLast = SoundIDs::SFX_COLLECT_ITEM_4;
  SoundIDs sfxFail = SoundIDs::SFX_UI_BACK;
  SoundIDs sfxSwing = SoundIDs::SFX_WHOOP_SMALL_1;
  SoundIDs sfxPunch = SoundIDs::SFX_IMPACT_PUNCH_1;
  SoundIDs sfxBurst = SoundIDs::SFX_IMPACT_SQUISHY_1;
  SoundIDs sfxWin = SoundIDs::SFX_COMPLETED_CHEER;

  // ---- run-time state ----
  bool isPerfect = false;   // the gauge is inside its perfect window
  // The window's recent edges, for a tap judged earlier by the player's
  // calibrated delay (Comfort::TapDelay); the gauge's events keep it.
  ::BaseGame::TimingWindow perfectWindow;
  bool isWaiting = false;   // taps are locked after a fail
  bool isComplete = false;  // the win sequence has started

  int GetColorID() override { return 2; }

  // The framework's creation step, then the gauge is switched off.
  void Awake() override;
  // The framework's begin (which registers the scene's items), then a
  // routine: the gauge's TimeItem registered if it is not yet, GAUGE_DELAY
  // seconds, the gauge switched on (its animation starts).
  void BeginGame(bool isRefresh) override;

  // The tap. Ignored while isWaiting, once the win sequence has started
  // (the score stays at its target and the punch is not disturbed), and
  // when the game is not running.
  // The tap is judged Comfort::TapDelay() seconds earlier (the player's
  // calibrated delay; without one, by isPerfect as it stands).
  // Inside the window: _score + 1, ScoreEvent raised with 1, the win
  // sequence started (once) at CompleteScore, and the hand turned linearly
  // over HAND_TURN to startZ + (endZ - startZ) * _score / CompleteScore.
  // Outside: trigger "fail" on the gauge, isWaiting, the camera shaken for
  // FAIL_LOCK seconds, and FAIL_LOCK seconds later isWaiting cleared and the
  // gauge's animator enabled again.
  void OnClickDone();
  // Bound beside OnClickDone; does nothing.
  void OnClickMe() {}

  int GetScore() const { return _score; }
  // Whether a tap now would be judged inside the window.
  bool IsTapPerfect() const;
  // The hand's angle the current score asks for, degrees.
  float HandTargetZ() const;

 private:
  engine::Routine ShowGauge();
  engine::Routine FailLock();
  engine::Routine WinSequence();
  // Turns the hand about its local z to `z` degrees over HAND_TURN, linearly.
  void TurnHand(float z, engine::Ease ease = engine::Ease::Linear);
  void Burst();
  void Shake(float seconds);
  void PlaySound(SoundIDs id) const;
  static void Play(engine::ParticleBurst* burst);

  engine::Vector3 handEuler_{0, 0, 0};  // the hand's authored x and y are kept
  bool hasHandEuler_ = false;
  engine::Tween handTurn_;
};

// The item base of the punch-fruit game; adds nothing.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

// Marks a fruit under the game's tfFood; no behaviour.
class FoodItem : public engine::Component {};

}  // namespace PunchFruitGame
