/*
 * Turns pointer events on the drag surface into basket travel and lean. A press sets the anchor
 * lastPos, a drag moves the basket by the distance from it and then moves the anchor along, and
 * release or exit stops the following until the next press. MoveBasket picks the lean, and
 * currentDirection keeps Lean from restarting its tween while the direction stays the same.
 */
#include <algorithm>

#include "src/audio/audio.h"
#include "src/games/FruitForecastGame/FruitForecastGame.h"

namespace FruitForcecastGame {

engine::PointerEventData* Game::Primary(engine::BaseEventData* data) {
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  // A second finger would pull the basket between two anchors.
  if (!pointer || pointer->pointerId > 0) return nullptr;
  return pointer;
}

void Game::OnPointerDown(engine::BaseEventData* data) {
  hasStart = true;
  engine::PointerEventData* pointer = Primary(data);
  if (!pointer) return;
  isTouchInside = true;
  lastPos = pointer->pointerPressRaycast.worldPosition;
}

void Game::OnDrag(engine::BaseEventData* data) {
  hasStart = true;
  engine::PointerEventData* pointer = Primary(data);
  if (!pointer || !isTouchInside) return;
  // Off the surface there is no point to follow: the basket waits, and the
  // next hit moves it by the travel from the last one.
  if (!pointer->pointerCurrentRaycast.gameObject) return;
  const engine::Vector3 p = pointer->pointerCurrentRaycast.worldPosition;
  MoveBasket(p - lastPos);
  // Moves on even when the basket was held at the end of its track, so reversing the drag moves it
  // back at once.
  lastPos = p;
}

void Game::OnPointerUpOrExit(engine::BaseEventData* data) {
  hasStart = true;
  Lean(0);
  if (!Primary(data)) return;
  isTouchInside = false;
}

void Game::MoveBasket(engine::Vector3 d) {
  engine::GameObject* basket = objBacket.Get();
  if (!basket) return;
  // A step of 0.01 still moves the basket but keeps the present lean, so small jitter does not
  // flip it.
  if (d.x > dtalMoving) Lean(1);
  else if (d.x < -dtalMoving) Lean(-1);
  engine::Transform* t = basket->GetTransform();
  engine::Vector3 p = t->GetLocalPosition();
  p.x = std::clamp(p.x + d.x, -DisX, DisX);
  p.z = 0.0f;
  t->SetLocalPosition(p);
}

void Game::Lean(int v) {
  if (v == currentDirection) return;
  currentDirection = v;
  engine::GameObject* basket = objBacket.Get();
  if (!basket) return;
  engine::Transform* t = basket->GetTransform();
  // Ends a turn still in progress, so two rotations never compete for the basket.
  engine::Tweens::Kill(t);
  const float angle = v < 0 ? RotateDuck : v > 0 ? -RotateDuck : 0.0f;
  engine::Tweens::LocalRotate(t, {0.0f, angle, 0.0f}, LEAN_TIME).SetEase(engine::Ease::Linear);
  if (v != 0)
    if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlayRandomSFX(SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_4);
}

}  // namespace FruitForcecastGame
