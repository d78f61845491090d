#pragma once
// Pointer helpers shared by the controls' sources.

#include "src/games/controls/controls.h"

namespace controls {

// Below this 3D distance from the reference a dead-zone control waits.
constexpr float DEAD_ZONE = 0.1f;
// Squared length under which a reference point counts as "no drag".
constexpr float ZERO_REFERENCE_SQ = 1e-10f;

// `camera` if set, else the main camera; nullptr when there is neither.
engine::Camera* CameraOr(engine::Camera* camera);
// Whether the primary pointer is held, or went down this frame.
bool PrimaryDown();
// The pointer world point through `camera`; (0, 0, 0) without a camera or
// while the primary pointer is up.
engine::Vector3 PointerWorldPoint(const engine::Camera* camera);
bool IsZeroReference(engine::Vector3 point);
// The swipe of SwipeRotate and SwipeMove: a press sets the reference; while
// held, the distance from it once past the dead zone, else 0 (nothing to do).
float SwipeStep(bool& isTouch, engine::Vector3& reference, engine::Vector3 point);
// Lower bound first, so a range with lo > hi gives hi.
float ClampLowFirst(float value, float lo, float hi);
// The turn of DragRotate and SwipeRotate from `from` to `to`, `dist` world
// units long: about y, negative towards +x, or about x, negative towards +y.
void Turn(EulerTurner& turner, engine::Transform* node, bool isRotateY, engine::Vector3 from, engine::Vector3 to,
          float dist);

}  // namespace controls
