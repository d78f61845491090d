/*
 * Turns pointer events into small tilt steps of the jar and swings it back when it is let go.
 * Accepted events pass through ProcessMove to TurnTo, while UpdateGame feeds TurnTo whenever no
 * drag is on. Both start from CurrentRotation, which gives the pending target until
 * FixedUpdateGame clears it, so several turns between two physics steps add up. SettleUpright
 * hands the jar over to a tween and stops the swing back.
 */
#include <algorithm>
#include <cmath>

#include "src/games/ShakeDownGame/ShakeDownGame.h"

namespace ShakeDownGame {

namespace {
// Under this length a pointer step has no direction.
constexpr float MIN_STEP = 0.00001f;
// The lower bound of the tilt about x is this constant, not -MaxSpeed.
constexpr float MIN_TILT_X = -10.0f;
}  // namespace

// A result that is not null also proves that GetGame() is set, so the handlers use the game
// without checking it again.
engine::PointerEventData* JarItem::Accept(engine::BaseEventData* data) const {
  const Game* owner = GetGame();
  if (!owner || !owner->IsRunning()) return nullptr;
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  // The first touch (0) and the mouse buttons (negative) only.
  if (!pointer || pointer->pointerId > 0) return nullptr;
  return pointer;
}

void JarItem::OnPointerDown(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = Accept(data);
  if (!pointer) return;
  Game* owner = GetGame();
  if (!owner->HasStarted()) owner->StartPlaying();
  isDragging = true;
  startPosition = pointer->pointerPressRaycast.worldPosition;
  // The move starts and ends at the press point, so it has no length and tilts nothing.
  ProcessMove(startPosition);
  Game::PlaySound(sfxGrab);
}

void JarItem::OnDrag(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = Accept(data);
  if (!pointer || !GetGame()->HasStarted()) return;
  // Off the surface the jar counts as let go and UpdateGame swings it back. startPosition stays at
  // the last hit, and the drag resumes from there when the pointer returns.
  if (!pointer->pointerCurrentRaycast.gameObject.Get()) {
    isDragging = false;
    return;
  }
  isDragging = true;
  ProcessMove(pointer->pointerCurrentRaycast.worldPosition);
}

void JarItem::OnPointerUp(engine::BaseEventData* data) {
  if (!Accept(data) || !GetGame()->HasStarted()) return;
  isDragging = false;
  startPosition = {0, 0, 0};
  rattle_ = 0;
  Game::PlayRandomSound(sfxRelease, sfxReleaseLast);
}

void JarItem::ProcessMove(engine::Vector3 p) {
  const Game* owner = GetGame();
  if (!owner || !owner->HasStarted()) return;
  const engine::Vector3 d = p - startPosition;
  startPosition = p;
  const float length = glm::length(d);
  // Dividing by a length near zero would give a useless or NaN direction, so such a move becomes a
  // zero step.
  const engine::Vector3 u = length > MIN_STEP ? d / length : engine::Vector3(0, 0, 0);
  const float step = rotateSpeed * 0.1f;
  // With rotateSpeed 5 the step is 0.5 degrees; a motion of (3, 0, 4) has the direction (0.6, 0,
  // 0.8) and gives a tilt of (0.4, 0, 0.3). Vertical motion counts in the length but tilts
  // nothing.
  moveOffset = {u.z * step, 0, u.x * step};
  // Lower bound first, so a MaxSpeed below the lower bound wins.
  moveOffset.x = std::min(std::max(moveOffset.x, MIN_TILT_X), MaxSpeed);
  moveOffset.z = std::min(std::max(moveOffset.z, -MaxSpeed), MaxSpeed);
  // The step is multiplied on the right, which applies it in the jar's own frame.
  TurnTo(CurrentRotation() * engine::math::Euler(moveOffset.x, 0, moveOffset.z));

  rattle_ += std::abs(moveOffset.x) + std::abs(moveOffset.z);
  // Steps of 0.7 degrees in total reach a limit of 12 on the 18th event (12.6); the excess is
  // dropped. A limit of 0 or less turns the rattle off.
  if (rattleDegrees > 0 && rattle_ >= rattleDegrees) {
    rattle_ = 0;
    Game::PlaySound(sfxRattle);
  }
}

void JarItem::UpdateGame(float dt) {
  const Game* owner = GetGame();
  // While settling_ is set the tween owns the rotation, and a physics turn would work against it.
  if (settling_ || !body || !owner || !owner->HasStarted() || isDragging) return;
  const engine::Vector3 from = engine::math::EulerAngles(CurrentRotation());
  const float step = rotateSpeed * 10.0f * dt;
  engine::Vector3 to = from;
  for (int axis = 0; axis < 3; ++axis) {
    const float delta = engine::math::DeltaAngle(from[axis], 0.0f);  // the shorter way to 0
    // An angle within one step snaps to exactly 0 instead of swinging past it. With rotateSpeed 5
    // and dt 0.02 the step is 1 degree: 350 goes to 351, and 359.5 goes to 0.
    to[axis] = std::abs(delta) <= step ? 0.0f : from[axis] + std::copysign(step, delta);
  }
  if (to == from) return;  // upright already: no physics move needed
  TurnTo(engine::math::Euler(to));
}

void JarItem::FixedUpdateGame(float /*dt*/) { hasPending_ = false; }

engine::Quaternion JarItem::CurrentRotation() const {
  // The body reports its old rotation until the physics step runs, so building on it would lose an
  // earlier turn of the same step.
  if (hasPending_) return pending_;
  if (const engine::Rigidbody* b = body.Get()) return b->GetRotation();
  return GetTransform()->GetRotation();
}

float JarItem::TiltDegrees() const {
  const engine::Vector3 up = CurrentRotation() * engine::Vector3(0, 1, 0);
  // The y of the turned up axis is the cosine of the lean: 0.5 gives 60 degrees. Rounding can push
  // it just past 1, where acos would return NaN, hence the clamp.
  return std::acos(std::clamp(up.y, -1.0f, 1.0f)) * engine::math::RAD2DEG;
}

void JarItem::TurnTo(engine::Quaternion rotation) {
  if (engine::Rigidbody* b = body.Get()) {
    b->MoveRotation(rotation);
    pending_ = rotation;
    hasPending_ = true;
  } else {
    // Without a body the turn takes effect at once, so nothing is left pending.
    GetTransform()->SetRotation(rotation);
  }
}

void JarItem::SettleUpright(float seconds) {
  settling_ = true;
  isDragging = false;
  // Drops the last drag target, so that CurrentRotation follows the body during the tween.
  hasPending_ = false;
  // The target is the identity rotation, w first; OutBack overshoots a little before it comes to
  // rest.
  engine::Tweens::RotateQuaternion(GetTransform(), engine::Quaternion(1, 0, 0, 0), seconds)
      .SetEase(engine::Ease::OutBack);
}

}  // namespace ShakeDownGame

DW_REGISTER_COMPONENT(ShakeDownGame::JarItem, "ShakeDownGame.JarItem") {
  t.Base<ShakeDownGame::GameItem>();
  t.Field("body", &ShakeDownGame::JarItem::body);
  t.Field("rotateSpeed", &ShakeDownGame::JarItem::rotateSpeed);
  t.Field("MaxSpeed", &ShakeDownGame::JarItem::MaxSpeed);
  t.Field("moveOffset", &ShakeDownGame::JarItem::moveOffset);
  t.Field("startPosition", &ShakeDownGame::JarItem::startPosition);
  t.Field("isDragging", &ShakeDownGame::JarItem::isDragging);
  t.Field("sfxGrab", &ShakeDownGame::JarItem::sfxGrab);
  t.Field("sfxRattle", &ShakeDownGame::JarItem::sfxRattle);
  t.Field("rattleDegrees", &ShakeDownGame::JarItem::rattleDegrees);
  t.Field("sfxRelease", &ShakeDownGame::JarItem::sfxRelease);
  t.Field("sfxReleaseLast", &ShakeDownGame::JarItem::sfxReleaseLast);
  t.Method("OnPointerDown", &ShakeDownGame::JarItem::OnPointerDown);
  t.Method("OnDrag", &ShakeDownGame::JarItem::OnDrag);
  t.Method("OnPointerUp", &ShakeDownGame::JarItem::OnPointerUp);
}
