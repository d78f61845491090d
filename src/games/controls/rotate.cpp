/*
 * Turns a node by pointer swipes, from drag events in one component and by polling every frame in
 * the other. Both pass the way from vStarPos to the pointer point to Turn, then move vStarPos so
 * the next step measures new motion only.
 */
#include <algorithm>

#include "src/games/controls/pointer.h"

void DragRotate::OnDrag() {
  if (!engine::Input::GetMouseButton(0)) return;
  engine::Transform* node = tfRotate.Get();
  if (!node) return missing.Report(*this, "node to rotate (tfRotate)");
  engine::Camera* camera = controls::CameraOr(_cam.Get());
  if (!camera) return missing.Report(*this, "camera");
  engine::Vector3 p = controls::PointerWorldPoint(camera);
  if (controls::IsZeroReference(vStarPos)) {
    vStarPos = p;
    return;
  }
  // The cap keeps one jumpy event (a lost frame, a second finger) from spinning the node.
  float dist = std::min(glm::length(p - vStarPos), 5.0f);
  // The reference stays put here, so slow motion adds up: three moves of 0.04 in one direction
  // make 0.12, which turns the node by 1.2 degrees.
  if (dist <= controls::DEAD_ZONE) return;
  controls::Turn(turner, node, isRotateY, vStarPos, p, dist);
  vStarPos = p;
}

// Needed between gestures; otherwise the next drag would turn the node by the gap between the old
// and new points.
void DragRotate::OnResetPos() { vStarPos = {0, 0, 0}; }

void SwipeRotate::Update() {
  engine::Transform* node = tfRotate.Get();
  if (!node) return missing.Report(*this, "node to rotate (tfRotate)");
  engine::Camera* camera = controls::CameraOr(_cam.Get());
  if (!camera) return missing.Report(*this, "camera");
  engine::Vector3 p = controls::PointerWorldPoint(camera);
  float dist = controls::SwipeStep(isTouch, vStarPos, p);
  if (dist == 0.0f) return;
  controls::Turn(turner, node, isRotateY, vStarPos, p, dist);
  vStarPos = p;
}

DW_REGISTER_COMPONENT(DragRotate, "DragRotate") {
  t.Field("tfRotate", &DragRotate::tfRotate);
  t.Field("isRotateY", &DragRotate::isRotateY);
  t.Field("_cam", &DragRotate::_cam);
  t.Method("OnDrag", &DragRotate::OnDrag);
  t.Method("OnResetPos", &DragRotate::OnResetPos);
}

DW_REGISTER_COMPONENT(SwipeRotate, "SwipeRotate") {
  t.Field("tfRotate", &SwipeRotate::tfRotate);
  t.Field("isRotateY", &SwipeRotate::isRotateY);
  t.Field("_cam", &SwipeRotate::_cam);
}
