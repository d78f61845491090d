/*
 * Drags a node in x and y within limits and can hand the component's object to physics afterwards.
 * The first OnDrag of a gesture only records the reference, and later ones move the node by the
 * pointer's change. OnOut clears the reference, without which OnDrag would not see a new gesture.
 */
#include "src/games/controls/pointer.h"

void SwipePosition::OnDrag() {
  // Without the primary pointer the pointer world point is the origin, which
  // would yank the node towards it.
  if (!engine::Input::GetMouseButton(0)) return;
  engine::Transform* node = tfRotate.Get();
  if (!node) return missing.Report(*this, "node to move (tfRotate)");
  engine::Camera* camera = controls::CameraOr(_cam.Get());
  if (!camera) return missing.Report(*this, "camera");
  engine::Vector3 p = controls::PointerWorldPoint(camera);
  if (controls::IsZeroReference(vStarPos)) {
    // The body is taken from this component's own object, which need not be the node being moved.
    if (willDrop)
      if (auto* body = GetComponent<engine::Rigidbody>()) engine::Destroy(body);
    vStarPos = p;
    return;
  }
  engine::Vector3 d = p - vStarPos;
  if (glm::length(d) <= controls::DEAD_ZONE) return;
  engine::Vector3 local = node->GetLocalPosition();
  node->SetLocalPosition({controls::ClampLowFirst(local.x + d.x, minX, maxX),
                          controls::ClampLowFirst(local.y + d.y, minY, maxY), local.z});
  // The full pointer point is stored even when a limit held the node back, so turning round moves
  // it at once.
  vStarPos = p;
}

void SwipePosition::OnOut() {
  vStarPos = {0, 0, 0};
  if (!willDrop) return;
  // An existing body is reused, as OnOut can run without a drag before it.
  auto* body = GetComponent<engine::Rigidbody>();
  if (!body) body = GetGameObject()->AddComponent<engine::Rigidbody>();
  if (isBlockZ) body->constraints = body->constraints | engine::RigidbodyConstraints::FreezePositionZ;
}

DW_REGISTER_COMPONENT(SwipePosition, "SwipePosition") {
  t.Field("_cam", &SwipePosition::_cam);
  t.Field("tfRotate", &SwipePosition::tfRotate);
  t.Field("minX", &SwipePosition::minX);
  t.Field("maxX", &SwipePosition::maxX);
  t.Field("minY", &SwipePosition::minY);
  t.Field("maxY", &SwipePosition::maxY);
  t.Field("willDrop", &SwipePosition::willDrop);
  t.Field("isBlockZ", &SwipePosition::isBlockZ);
  t.Method("OnDrag", &SwipePosition::OnDrag);
  t.Method("OnOut", &SwipePosition::OnOut);
}
