/*
 * Turns pointer events on the throwing surface into an aim and a throw. A press stores its start
 * point, a drag measures the swipe from there and turns both the arrow and the loaded item, and a
 * release or exit throws if the last measured drag gave a valid aim. isTouchInside and canShoot
 * carry that state from one handler to the next.
 */
#include <algorithm>
#include <cmath>

#include "src/games/ReviewGame/ReviewGame.h"

namespace ReviewGame {

engine::PointerEventData* Game::Primary(engine::BaseEventData* data) {
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  // A second finger would re-aim the first one's throw.
  if (!pointer || pointer->pointerId > 0) return nullptr;
  return pointer;
}

// Measures the swipe against straight up, negative to the left: a swipe of (1, 1) gives 45
// degrees, (-1, 1) gives -45. On false, degrees is left as it was.
bool Game::AimAngle(engine::Vector3 from, engine::Vector3 to, float& degrees) {
  const engine::Vector3 d = to - from;
  const float length = glm::length(d);
  if (length < MIN_SWIPE || to.y <= from.y) return false;
  const float c = std::clamp(d.y / length, -1.0f, 1.0f);
  degrees = std::acos(c) * 180.0f / 3.14159265358979f;
  if (to.x < from.x) degrees = -degrees;
  return true;
}

void Game::OnPointerDown(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = Primary(data);
  if (!pointer) return;
  isTouchInside = true;
  lastPos = pointer->pointerPressRaycast.worldPosition;
}

void Game::OnDrag(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = Primary(data);
  // Off the surface there is no point to aim at: the last aim stands.
  if (!pointer || !isTouchInside || !pointer->pointerCurrentRaycast.gameObject) return;
  float a = 0;
  if (!AimAngle(lastPos, pointer->pointerCurrentRaycast.worldPosition, a)) {
    canShoot = false;
    SetArrowShown(false);
    return;
  }
  canShoot = true;
  SetArrowShown(true);
  if (isShoot) return;
  a = std::clamp(a, -MAX_ANGLE, MAX_ANGLE);
  if (engine::Transform* arrow = tfRotate.Get()) arrow->SetLocalEulerAngles({0.0f, a, 0.0f});
  if (engine::Rigidbody* body = objShoot.Get()) body->GetTransform()->SetLocalEulerAngles({0.0f, a, 0.0f});
}

// Casts by itself because Primary returns null both for a second finger, which must be ignored,
// and for data that is no pointer event, which must still drop the aim without a throw.
void Game::OnPointerUpOrExit(engine::BaseEventData* data) {
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  if (pointer && pointer->pointerId > 0) return;
  isTouchInside = false;
  SetArrowShown(false);
  if (!canShoot) return;
  canShoot = false;
  if (pointer) Throw();
}

}  // namespace ReviewGame
