/*
 * Shakes a camera node by nudging it each frame toward random points around a stored rest
 * position. Awake has to settle camTransform before OnEnable records originalPos from it; Shake
 * then only sets the time left, which Update uses up.
 */
#include "src/core/comfort/comfort.h"
#include "src/games/controls/pointer.h"

void CameraShake::Awake() {
  if (camTransform) return;
  if (engine::Camera* main = engine::Camera::Main()) camTransform = main->GetTransform();
}

void CameraShake::OnEnable() {
  if (engine::Transform* node = camTransform.Get()) originalPos = node->GetLocalPosition();
}

// Replaces the time left instead of adding to it, so a short call cuts a longer shake down.
void CameraShake::Shake(float duration) { shakeDuration = duration; }

void CameraShake::Update() {
  engine::Transform* node = camTransform.Get();
  if (!node) return missing.Report(*this, "camera node");
  // Reduced motion: the camera stands still; the shake's time still runs out.
  if (shakeDuration > 0 && Comfort::ReducedMotion()) shakeDuration = 0;
  if (shakeDuration > 0) {
    // The spread shrinks with the time left: amount 0.7 with 0.5 s remaining stays within 0.35 of
    // rest.
    engine::Vector3 target = originalPos + engine::Random::InsideUnitSphere() * shakeAmount * shakeDuration;
    engine::Vector3 position = node->GetLocalPosition();
    node->SetLocalPosition(position + (target - position) * 0.3f);
    shakeDuration -= engine::Time::DeltaTime() * decreaseFactor;
  } else {
    shakeDuration = 0;
    // Written in every idle frame, so other code cannot move this node's local position for long.
    node->SetLocalPosition(originalPos);
  }
}

DW_REGISTER_COMPONENT(CameraShake, "CameraShake") {
  t.Field("camTransform", &CameraShake::camTransform);
  t.Field("shakeDuration", &CameraShake::shakeDuration);
  t.Field("shakeAmount", &CameraShake::shakeAmount);
  t.Field("decreaseFactor", &CameraShake::decreaseFactor);
  t.Method("Shake", &CameraShake::Shake);
}
