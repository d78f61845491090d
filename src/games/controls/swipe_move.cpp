/*
 * Moves a node by pointer swipes polled every frame. SwipeMove adds the signed swipe length to the
 * enabled local axes, while SwipeMoveCamera adds the vertical pointer change to the rig's world y
 * or z and clamps it. Both start at a press and renew vStarPos after a move, so each step covers
 * new motion only.
 */
#include "src/games/controls/pointer.h"

void SwipeMove::Update() {
  engine::Transform* node = tfRotate.Get();
  if (!node) return missing.Report(*this, "node to move (tfRotate)");
  engine::Camera* camera = controls::CameraOr(_cam.Get());
  if (!camera) return missing.Report(*this, "camera");
  engine::Vector3 p = controls::PointerWorldPoint(camera);
  float dist = controls::SwipeStep(isTouch, vStarPos, p);
  if (dist == 0.0f) return;
  // The sign comes from x alone and serves both axes: a swipe of (-0.3, 0.4) has length 0.5 and
  // moves each enabled axis by -0.5.
  if (p.x < vStarPos.x) dist = -dist;
  node->SetLocalPosition(node->GetLocalPosition() + engine::Vector3(isMoveX ? dist : 0, isMoveY ? dist : 0, 0));
  vStarPos = p;
}

void SwipeMoveCamera::Update() {
  engine::Transform* rig = tfRotate.Get();
  if (!rig) return missing.Report(*this, "rig to move (tfRotate)");
  engine::Camera* camera = controls::CameraOr(_cam.Get());
  if (!camera) return missing.Report(*this, "camera");
  engine::Vector3 p = controls::PointerWorldPoint(camera);
  if (engine::Input::GetMouseButtonDown(0)) {
    isTouch = true;
    vStarPos = p;
  } else if (engine::Input::GetMouseButtonUp(0)) {
    isTouch = false;
    vStarPos = {0, 0, 0};
  }
  if (!isTouch || !engine::Input::GetMouseButton(0)) return;
  // No dead zone applies here. With z at 4, a dy of 0.5 and max at 4.2, z ends at 4.2.
  float dy = p.y - vStarPos.y;
  engine::Vector3 position = rig->GetPosition();
  if (isMoveY) position.y = controls::ClampLowFirst(position.y + dy, min, max);
  else position.z = controls::ClampLowFirst(position.z + dy, min, max);
  rig->SetPosition(position);
  // Taken again after the move: when the camera rides on the rig, the point
  // under a still finger moved with it, and keeping the old point would feed
  // the rig's own motion back into the next frame's swipe.
  vStarPos = controls::PointerWorldPoint(camera);
}

DW_REGISTER_COMPONENT(SwipeMove, "SwipeMove") {
  t.Field("_cam", &SwipeMove::_cam);
  t.Field("tfRotate", &SwipeMove::tfRotate);
  t.Field("isMoveX", &SwipeMove::isMoveX);
  t.Field("isMoveY", &SwipeMove::isMoveY);
}

DW_REGISTER_COMPONENT(SwipeMoveCamera, "SwipeMoveCamera") {
  t.Field("min", &SwipeMoveCamera::min);
  t.Field("max", &SwipeMoveCamera::max);
  t.Field("_cam", &SwipeMoveCamera::_cam);
  t.Field("tfRotate", &SwipeMoveCamera::tfRotate);
  t.Field("isMoveY", &SwipeMoveCamera::isMoveY);
}
