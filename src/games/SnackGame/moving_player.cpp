/*
 * Turns pointer events into a run across the field. The handlers filter each event through Accept
 * and only record intent, isDragging and moveOffset; Update later spends that intent, moving and
 * turning by at most one frame's worth. Movement waits for the game's HasStarted, so a loss
 * freezes the character even with the finger down. Position and rotation go through the rigid body
 * when there is one, else through the transform.
 */
#include <cmath>

#include "src/audio/audio.h"
#include "src/games/SnackGame/SnackGame.h"

namespace SnackGame {

namespace {
// The signed difference b - a of two headings, in (-180, 180].
float DeltaAngle(float a, float b) {
  // fmod keeps the sign of its dividend, so d lies within (-360, 360) and one correction is
  // enough: from 350 to 10 gives -340, then 20.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}
}  // namespace

void MovingPlayer::Awake() { body = GetComponent<engine::Rigidbody>(); }

engine::Vector3 MovingPlayer::GetPosition() const {
  return body ? body->GetPosition() : GetTransform()->GetPosition();
}

float MovingPlayer::FieldRadius() const {
  const Game* owner = game.Get();
  return owner ? owner->fieldRadius : 0.0f;
}

// A non-null result also guarantees that game is set, which is why the handlers use it without
// another check.
engine::PointerEventData* MovingPlayer::Accept(engine::BaseEventData* data) const {
  if (!game) return nullptr;
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  // Only the first touch (0) and mouse buttons (negative) steer.
  if (!pointer || pointer->pointerId > 0) return nullptr;
  return pointer;
}

void MovingPlayer::OnPointerDown(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = Accept(data);
  if (!pointer) return;
  Game* owner = game.Get();
  if (!owner->IsStartTouched() && !owner->HasStarted()) {
    owner->StartPlaying();
    if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(SoundIDs::SFX_POP_BUBBLE_1);
  }
  isDragging = true;
  startPosition = pointer->pointerPressRaycast.worldPosition;
  AimAt(startPosition);
}

void MovingPlayer::OnDrag(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = Accept(data);
  if (!pointer || !game->IsStartTouched()) return;
  if (pointer->pointerCurrentRaycast.gameObject) {
    isDragging = true;
    AimAt(pointer->pointerCurrentRaycast.worldPosition);
  } else {
    // Off the surface there is no point to aim at, so the character stops; a later drag event that
    // hits again resumes the run without a new press.
    isDragging = false;
  }
}

void MovingPlayer::OnPointerUp(engine::BaseEventData* data) {
  if (!Accept(data) || !game->IsStartTouched()) return;
  isDragging = false;
  startPosition = {0, 0, 0};
}

void MovingPlayer::AimAt(engine::Vector3 target) {
  const engine::Vector3 at = GetPosition();
  // Relative to where the character stands now and flattened to the ground plane. Update does not
  // shorten it, so without a fresh drag event the character keeps running this way, past the
  // touched point.
  moveOffset = {target.x - at.x, 0.0f, target.z - at.z};
}

void MovingPlayer::SetRunning(bool running) {
  if (engine::Animator* anim = animator.Get(); anim && anim->HasController()) anim->SetBool("IsRunning", running);
}

void MovingPlayer::Update() {
  Game* owner = game.Get();
  if (!owner || !owner->HasStarted()) return;
  if (!isDragging) {
    SetRunning(false);
    return;
  }
  const engine::Vector3 current = GetPosition();
  const engine::Vector3 goal = current + moveOffset;
  const float step = moveSpeed * engine::Time::DeltaTime();
  const float reach = glm::length(moveOffset);
  // Never overshoots a near goal. At speed 8 and 1/60 s the step is 0.133, so an offset of (3, 0,
  // 4) with reach 5 moves it by about (0.08, 0, 0.107).
  engine::Vector3 next = reach <= step || reach <= 0.0f ? goal : current + moveOffset * (step / reach);
  const float radius = owner->fieldRadius;
  const float out = std::sqrt(next.x * next.x + next.z * next.z);
  // Scaling toward the centre removes the outward part and keeps the sideways part, which makes
  // the slide: with radius 5, (5.1, 0, 0.1) becomes about (5.0, 0, 0.098).
  if (out > radius && out > 0.0f) {
    next.x *= radius / out;
    next.z *= radius / out;
  }
  // Without real motion there is no direction to face; atan2(0, 0) would swing the character round
  // to heading 0.
  if (glm::length(next - current) > SMALL_MOVEMENT) {
    SetRunning(true);
    const engine::Quaternion rotation = body ? body->GetRotation() : GetTransform()->GetRotation();
    float heading = engine::math::EulerAngles(rotation).y;
    // x comes first so that heading 0 faces +z and 90 faces +x. It uses the clamped step, so on
    // the rim the character faces along its slide.
    const float wanted = glm::degrees(std::atan2(next.x - current.x, next.z - current.z));
    const float turn = DeltaAngle(heading, wanted);
    const float maxTurn = rotateSpeed * engine::Time::DeltaTime();
    // At 720 degrees per second and 1/60 s the limit is 12: from 350 toward 10 it goes to 362, the
    // same facing as 2, and lands on 10 in the next frame.
    heading = std::abs(turn) <= maxTurn ? wanted : heading + (turn > 0 ? maxTurn : -maxTurn);
    const engine::Quaternion facing = engine::math::Euler(0.0f, heading, 0.0f);
    if (body) body->MoveRotation(facing);
    else GetTransform()->SetRotation(facing);
  } else {
    SetRunning(false);
  }
  if (body) body->MovePosition(next);
  else GetTransform()->SetPosition(next);
}

void MovingPlayer::OnScore() {
  if (engine::GameObject* effect = objScore.Get()) {
    effect->SetActive(false);
    effect->SetActive(true);
  }
  if (engine::Transform* hop = tfHop.Get()) {
    // The old hop must end before the reset, or it would go on writing the height. Starting from
    // zero matters because the yoyo returns to its start: two loops of 0.12 s, up and back.
    engine::Tweens::Kill(hop);
    hop->SetLocalPosition({0, 0, 0});
    engine::Tweens::LocalMoveY(hop, HOP_HEIGHT, HOP_TIME * 0.5f).SetEase(engine::Ease::OutQuad).SetLoops(2, engine::LoopType::Yoyo);
  }
}

void MovingPlayer::OnDeath() {
  if (engine::Animator* anim = animator.Get(); anim && anim->HasController()) anim->SetTrigger("die");
}

}  // namespace SnackGame

DW_REGISTER_COMPONENT(SnackGame::MovingPlayer, "SnackGame.MovingPlayer") {
  t.Field("game", &SnackGame::MovingPlayer::game);
  t.Field("moveSpeed", &SnackGame::MovingPlayer::moveSpeed);
  t.Field("rotateSpeed", &SnackGame::MovingPlayer::rotateSpeed);
  t.Field("animator", &SnackGame::MovingPlayer::animator);
  t.Field("objScore", &SnackGame::MovingPlayer::objScore);
  t.Field("tfHop", &SnackGame::MovingPlayer::tfHop);
  t.Field("isDragging", &SnackGame::MovingPlayer::isDragging);
  t.Field("moveOffset", &SnackGame::MovingPlayer::moveOffset);
  t.Field("startPosition", &SnackGame::MovingPlayer::startPosition);
  t.Method("OnPointerDown", &SnackGame::MovingPlayer::OnPointerDown);
  t.Method("OnDrag", &SnackGame::MovingPlayer::OnDrag);
  t.Method("OnPointerUp", &SnackGame::MovingPlayer::OnPointerUp);
  t.Method("OnScore", &SnackGame::MovingPlayer::OnScore);
  t.Method("OnDeath", &SnackGame::MovingPlayer::OnDeath);
}
