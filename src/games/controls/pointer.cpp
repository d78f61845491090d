/*
 * Turns the primary pointer into world points, grabs, swipe distances and Euler turns for the
 * controls. A control resolves its camera, takes the pointer point, measures it against a
 * reference and then moves or turns a node. SwipeStep works on the caller's flag and reference,
 * while EulerTurner, PressGrab and MissingNotice keep their own state between calls.
 */
#include "src/games/controls/pointer.h"

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"

namespace controls {

engine::Camera* CameraOr(engine::Camera* camera) { return camera ? camera : engine::Camera::Main(); }

bool PrimaryDown() { return engine::Input::GetMouseButton(0) || engine::Input::GetMouseButtonDown(0); }

engine::Vector3 PointerWorldPoint(const engine::Camera* camera) {
  if (!camera || !PrimaryDown()) return {0, 0, 0};
  engine::Vector3 screen = engine::Input::MousePosition();
  // The depth reaches the z = 0 plane for a camera looking straight along +z: at z = -10 it is 10.
  screen.z = -camera->GetTransform()->GetPosition().z;
  return camera->ScreenToWorldPoint(screen);
}

bool IsZeroReference(engine::Vector3 point) { return glm::dot(point, point) < ZERO_REFERENCE_SQ; }

float ClampLowFirst(float value, float lo, float hi) { return std::min(std::max(value, lo), hi); }

void Turn(EulerTurner& turner, engine::Transform* node, bool isRotateY, engine::Vector3 from, engine::Vector3 to,
          float dist) {
  // Ten degrees per world unit, so 0.5 units turn the node by 5 degrees.
  float degrees = 10.0f * dist;
  if (isRotateY) turner.Add(node, 1, to.x > from.x ? -degrees : degrees);
  else turner.Add(node, 0, to.y > from.y ? -degrees : degrees);
}

void EulerTurner::Add(engine::Transform* node, int axis, float degrees) {
  // Angles are accumulated here because Euler angles read back from a rotation can return as a
  // different but equal triple. They are read again only for a new node or when something else has
  // changed the rotation since the last call.
  if (node_.Get() != node || node->GetLocalRotation() != last_) {
    node_ = node;
    angles_ = node->GetLocalEulerAngles();
  }
  // Kept within one turn so long gestures do not lose float precision.
  angles_[axis] = std::fmod(angles_[axis] + degrees, 360.0f);
  node->SetLocalEulerAngles(angles_);
  last_ = node->GetLocalRotation();
}

void MissingNotice::Report(const engine::Component& control, const char* what) {
  // One warning per notice, as callers can come here every frame; after a missing camera is
  // logged, a missing node stays silent.
  if (reported_) return;
  reported_ = true;
  engine::GameObject* object = control.GetGameObject();
  platform::log::Warning("Controls: " + control.GetTypeName() + " on '" + (object ? object->GetName() : "?") +
                         "' has no " + what + "; it does nothing");
}

bool PressGrab::Update(const engine::Camera* camera, const engine::GameObject* object) {
  if (!engine::Input::GetMouseButton(0)) return grabbed_ = false;
  // The drag follows from the frame after the press, like any drag.
  if (!engine::Input::GetMouseButtonDown(0)) return grabbed_;
  // Cleared before the cast, so a press that misses the object cannot keep an old grab.
  grabbed_ = false;
  if (!camera || !object) return false;
  engine::Vector3 screen = engine::Input::MousePosition();
  engine::Ray ray = camera->ScreenPointToRay({screen.x, screen.y});
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(ray.origin, ray.direction, hit, camera->farClipPlane,
                               camera->cullingMask & engine::DEFAULT_RAYCAST_LAYERS))
    grabbed_ = (hit.collider && hit.collider->GetGameObject() == object) || hit.gameObject == object;
  return false;
}

float SwipeStep(bool& isTouch, engine::Vector3& reference, engine::Vector3 point) {
  if (engine::Input::GetMouseButtonDown(0)) {
    isTouch = true;
    reference = point;
  }
  // The press frame gives 0, since the reference was just set to the point. The caller must move
  // the reference after acting on a distance.
  if (!isTouch || !engine::Input::GetMouseButton(0)) return 0.0f;
  float dist = glm::length(point - reference);
  return dist <= DEAD_ZONE ? 0.0f : dist;
}

}  // namespace controls
