/*
 * Runs a timing game around one tap handler: OnClickDone asks IsTapPerfect for a verdict, then
 * either raises the score and turns the hand or starts a short lock. Everything that takes time
 * runs as a routine (ShowGauge, FailLock, WinSequence), and the tap handler reads isWaiting and
 * isComplete to stay out of their way. All hand movement goes through TurnHand, which keeps the
 * latest tween in handTurn_ so that WinSequence can wait for it to finish.
 */
#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/core/comfort/comfort.h"
#include "src/games/PunchFruitGame/PunchFruitGame.h"

namespace PunchFruitGame {

void Game::Awake() {
  GameBase::Awake();
  if (engine::Transform* hand = tfHand.Get()) {
    // Taken before any turn, since TurnHand replaces z alone and needs the authored x and y to put
    // back beside it.
    handEuler_ = hand->GetLocalEulerAngles();
    hasHandEuler_ = true;
  }
  if (engine::Animator* gauge = _animTime.Get()) gauge->GetGameObject()->SetActive(false);
  else platform::log::Warning("PunchFruitGame: " + GetGameObject()->GetName() + " has no gauge (_animTime); no tap can score");
}

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  // The window is cleared along with the flags because a delayed judgement looks back in time and
  // could otherwise find an edge from an earlier round.
  isPerfect = isWaiting = isComplete = false;
  perfectWindow.Clear();
  StartRoutine(ShowGauge());
}

engine::Routine Game::ShowGauge() {
  engine::Animator* gauge = _animTime.Get();
  if (!gauge) co_return;
  // The gauge is switched off, so the framework's scan of the scene did not
  // find its item: register it here (AddObject leaves one already in play).
  if (auto* item = gauge->GetGameObject()->GetComponent<TimeItem>(); item && item->GetGame() != this) AddObject(item);
  co_await engine::WaitForSeconds{GAUGE_DELAY};
  // Looked up again after the wait instead of reusing the earlier pointer, so a gauge that is gone
  // by now is skipped.
  if (engine::Animator* again = _animTime.Get()) again->GetGameObject()->SetActive(true);
}

float Game::HandTargetZ() const {
  // A target of zero or less would divide by zero below; it counts as already reached.
  if (CompleteScore <= 0) return endZ;
  // With startZ -20, endZ -50 and CompleteScore 5, a score of 2 gives -20 + (-30 * 2 / 5) = -32
  // degrees.
  return startZ + (endZ - startZ) * static_cast<float>(_score) / static_cast<float>(CompleteScore);
}

void Game::OnClickDone() {
  // isComplete needs its own test because SetWin comes at the very end of WinSequence, well after
  // the winning tap.
  if (isWaiting || !IsRunning() || isComplete) return;
  if (IsTapPerfect()) {
    _score += 1;
    if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(1);
    IsWillHaptic = true;
    Play(perfectBurst.Get());
    if (SoundSystem* sounds = SoundSystem::Instance(); sounds && sfxPerfect != SoundIDs::EMPTY) {
      // A last id at or below the first leaves no range to draw from, so the single sound plays.
      if (sfxPerfectLast > sfxPerfect) sounds->PlayRandomSFX(sfxPerfect, sfxPerfectLast);
      else sounds->PlaySFX(sfxPerfect);
    }
    if (_score >= CompleteScore && !isComplete) {
      isComplete = true;
      // The routine opens with a wait, so the final turn started below is already in handTurn_
      // when the routine checks it.
      StartRoutine(WinSequence());
    }
    TurnHand(HandTargetZ());
    return;
  }
  if (engine::Animator* gauge = _animTime.Get()) gauge->SetTrigger("fail");
  // Set before the routine starts, so a second tap in the same frame is already ignored.
  isWaiting = true;
  Shake(FAIL_LOCK);
  PlaySound(sfxFail);
  StartRoutine(FailLock());
}

bool Game::IsTapPerfect() const {
  // Uses the same clock that stamps the window's edges in TimeItem; the two must stay on one clock
  // for the delay to be subtracted correctly.
  return perfectWindow.Judge(isPerfect, engine::Time::GetTimeDouble(), Comfort::TapDelay());
}

engine::Routine Game::FailLock() {
  co_await engine::WaitForSeconds{FAIL_LOCK};
  isWaiting = false;
  // Within a round this cannot undo the gauge stop in WinSequence: no tap can win until isWaiting
  // clears, and nothing waits between that and this line.
  if (engine::Animator* gauge = _animTime.Get()) gauge->SetEnabled(true);
}

// Each turn is given its full HAND_TURN before the next, because TurnHand kills whatever turn is
// still running.
engine::Routine Game::WinSequence() {
  co_await engine::WaitForSeconds{HAND_TURN};
  // The last turn may end a frame after the wait: let the hand arrive at
  // endZ before it swings back.
  while (handTurn_.IsActive()) co_await engine::NextFrame{};
  if (engine::Animator* gauge = _animTime.Get()) gauge->SetEnabled(false);
  TurnHand(SWING_Z, engine::Ease::OutQuad);
  PlaySound(sfxSwing);
  co_await engine::WaitForSeconds{HAND_TURN};
  Shake(FAIL_LOCK);
  TurnHand(endZ, engine::Ease::InQuad);
  PlaySound(sfxPunch);
  co_await engine::WaitForSeconds{HAND_TURN};
  Burst();
  co_await engine::WaitForSeconds{WIN_DELAY};
  SetWin();
  PlaySound(sfxWin);
}

void Game::Burst() {
  Play(punchBurst.Get());
  Play(fruitBurst.Get());
  PlaySound(sfxBurst);
  engine::Transform* food = tfFood.Get();
  if (!food) return;
  for (FoodItem* fruit : food->GetGameObject()->GetComponentsInChildren<FoodItem>()) {
    auto* body = fruit->GetGameObject()->GetComponent<engine::Rigidbody>();
    // A fruit without a body, or one already loose, is left as it is.
    if (!body || !body->isKinematic) continue;
    // Released first, so that gravity and the velocities below act on a body the simulation moves.
    body->isKinematic = false;
    body->useGravity = true;
    body->SetVelocity({0, engine::Random::Range(3.0f, 5.0f), 0});
    body->SetAngularVelocity({engine::Random::Range(-dtVelocity, dtVelocity), engine::Random::Range(-dtVelocity, dtVelocity),
                              engine::Random::Range(-dtVelocity, dtVelocity)});
  }
}

void Game::TurnHand(float z, engine::Ease ease) {
  engine::Transform* hand = tfHand.Get();
  if (!hand) return;
  // Covers a hand that was not yet available in Awake; the angles are then read just before its
  // first turn.
  if (!hasHandEuler_) {
    handEuler_ = hand->GetLocalEulerAngles();
    hasHandEuler_ = true;
  }
  // Without this, two quick taps would leave two tweens driving the same transform.
  engine::Tweens::Kill(hand);
  handTurn_ = engine::Tweens::LocalRotate(hand, {handEuler_.x, handEuler_.y, z}, HAND_TURN);
  handTurn_.SetEase(ease);
}

void Game::Shake(float seconds) {
  if (CameraShake* camera = shake.Get()) camera->shakeDuration = seconds;
}

void Game::Play(engine::ParticleBurst* burst) {
  if (!burst) return;
  // A burst may be authored switched off, so its object is activated before it plays.
  burst->GetGameObject()->SetActive(true);
  burst->Play();
}

void Game::PlaySound(SoundIDs id) const {
  if (id == SoundIDs::EMPTY) return;
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}

}  // namespace PunchFruitGame

DW_REGISTER_COMPONENT(PunchFruitGame::Game, "PunchFruitGame.Game") {
  BaseGame::DescribeGame(t);
  t.Field("tfHand", &PunchFruitGame::Game::tfHand);
  t.Field("tfFood", &PunchFruitGame::Game::tfFood);
  t.Field("shake", &PunchFruitGame::Game::shake);
  t.Field("_animTime", &PunchFruitGame::Game::_animTime);
  t.Field("startZ", &PunchFruitGame::Game::startZ);
  t.Field("endZ", &PunchFruitGame::Game::endZ);
  t.Field("dtVelocity", &PunchFruitGame::Game::dtVelocity);
  t.Field("punchBurst", &PunchFruitGame::Game::punchBurst);
  t.Field("fruitBurst", &PunchFruitGame::Game::fruitBurst);
  t.Field("perfectBurst", &PunchFruitGame::Game::perfectBurst);
  t.Field("sfxPerfect", &PunchFruitGame::Game::sfxPerfect);
  t.Field("sfxPerfectLast", &PunchFruitGame::Game::sfxPerfectLast);
  t.Field("sfxFail", &PunchFruitGame::Game::sfxFail);
  t.Field("sfxSwing", &PunchFruitGame::Game::sfxSwing);
  t.Field("sfxPunch", &PunchFruitGame::Game::sfxPunch);
  t.Field("sfxBurst", &PunchFruitGame::Game::sfxBurst);
  t.Field("sfxWin", &PunchFruitGame::Game::sfxWin);
  t.Method("OnClickDone", &PunchFruitGame::Game::OnClickDone);
  // Registered although empty, so an event bound to this name still finds a method.
  t.Method("OnClickMe", &PunchFruitGame::Game::OnClickMe);
}

DW_REGISTER_COMPONENT(PunchFruitGame::GameItem, "PunchFruitGame.GameItem") { BaseGame::DescribeGameItem(t); }
DW_REGISTER_COMPONENT(PunchFruitGame::FoodItem, "PunchFruitGame.FoodItem") {}
