#pragma once
// Touch, drag and camera controls: small scene components that level content
// attaches to objects to make them draggable, swipe-movable or
// swipe-rotatable without game code, a camera rig that follows vertical
// swipes, a camera shake, and a 3D pointer raycaster that also reports the
// texture coordinate of its nearest hit. None of them knows about the
// mini-game framework; each acts directly on a scene node.
//
// Notions shared by the controls:
// - The primary pointer is touch 0 or the left mouse button.
// - The pointer world point is the primary pointer's screen position turned
//   into a world point by the control's camera at the view depth
//   -(camera world z): the world plane z = 0 for a camera on the negative z
//   side looking along +z. While the primary pointer is neither held nor
//   pressed this frame it is (0, 0, 0).
// - A control's camera field falls back to the main camera when unset.
// - A stored reference point equal to (0, 0, 0) means no drag is in progress.
// - Dead zone: where a control says so, nothing happens until the pointer
//   world point lies more than 0.1 world units (3D distance) from the
//   reference; the reference stays until then, so slow motion accumulates
//   instead of being lost.
// - Turns add degrees to one local Euler angle of the node; the control keeps
//   the angles it set, so a turn about x passes 90 degrees instead of sticking.
// - A control without the node it acts on, or without any camera, logs one
//   "Controls: ..." line and does nothing.
//
// Content type names are the class names ("SwipeMove"); the fields and On...
// methods below are registered under the same names.
//
// Cost: a handful of vector operations per frame or per event. DragMoveUp and
// DragToMove add one physics ray query per press; MyPhysicsRaycaster one ray
// query per pointer per frame, like the engine's raycaster.

#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"

namespace controls {

// The Euler angles a turning control last set on its node, so repeated turns
// continue from them instead of from a fresh decomposition of the rotation
// (which folds x back below 90 degrees). Re-read when something else turned
// the node.
class EulerTurner {
 public:
  void Add(engine::Transform* node, int axis, float degrees);

 private:
  engine::Ref<engine::Transform> node_;
  engine::Quaternion last_{1, 0, 0, 0};
  engine::Vector3 angles_{0, 0, 0};
};

// Logs one line the first time a control finds something it needs missing.
class MissingNotice {
 public:
  void Report(const engine::Component& control, const char* what);

 private:
  bool reported_ = false;
};

// Tracks a press of the primary pointer on `object`: the nearest collider
// under the pointer (through `camera`) at the press belongs to the object or
// to its body. One ray query per press.
class PressGrab {
 public:
  // Call once per frame; true in the frames after such a press while it is held.
  bool Update(const engine::Camera* camera, const engine::GameObject* object);

 private:
  bool grabbed_ = false;
};

}  // namespace controls

// ---- Drag followers ------------------------------------------------------------
// While the primary pointer, pressed on this object's collider, stays held,
// the object follows the pointer world point every frame.

// Follows vertically only: world y = the pointer world point's y; x and z stay.
class DragMoveUp : public engine::Component {
 public:
  engine::Ref<engine::Camera> _cam;

  void Update() override;

 private:
  controls::PressGrab grab;
  controls::MissingNotice missing;
};

// World position = (pointer x, pointer y, 0).
class DragToMove : public engine::Component {
 public:
  engine::Ref<engine::Camera> _cam;

  void Update() override;

 private:
  controls::PressGrab grab;
  controls::MissingNotice missing;
};

// ---- Turning controls ------------------------------------------------------------

// Turns tfRotate while its object is dragged: wire OnDrag to the object's
// drag event and OnResetPos to its release. Each drag event past the dead
// zone turns by 10 degrees per world unit moved (at most 5 units, so at most
// 50 degrees an event): about local y, negative when the pointer moved to
// +x (isRotateY), else about local x, negative when it moved to +y.
class DragRotate : public engine::Component {
 public:
  engine::Ref<engine::Transform> tfRotate;
  bool isRotateY = true;
  engine::Ref<engine::Camera> _cam;  // optional

  engine::Vector3 vStarPos{0, 0, 0};  // reference point; zero between drags

  // Ignored unless the primary pointer is held. The first call of a drag
  // only stores the reference.
  void OnDrag();
  // The next drag starts fresh.
  void OnResetPos();

 private:
  controls::EulerTurner turner;
  controls::MissingNotice missing;
};

// Turns tfRotate from swipes anywhere on the screen, checked every frame:
// a press stores the reference; while held, each move past the dead zone
// turns like DragRotate, without the 5-unit cap.
class SwipeRotate : public engine::Component {
 public:
  engine::Ref<engine::Transform> tfRotate;
  bool isRotateY = true;
  engine::Ref<engine::Camera> _cam;  // optional

  bool isTouch = false;  // set by the first press; the held check ends a gesture
  engine::Vector3 vStarPos{0, 0, 0};

  void Update() override;

 private:
  controls::EulerTurner turner;
  controls::MissingNotice missing;
};

// ---- Moving controls -------------------------------------------------------------

// Moves tfRotate's local position from swipes anywhere on the screen, every
// frame while held, past the dead zone: by the full 3D distance moved, on x
// (isMoveX) and/or y (isMoveY), negative when the pointer moved to -x. The
// sign comes from the horizontal direction for vertical moves too.
class SwipeMove : public engine::Component {
 public:
  engine::Ref<engine::Camera> _cam;
  engine::Ref<engine::Transform> tfRotate;  // the node to move
  bool isMoveX = true;
  bool isMoveY = false;

  bool isTouch = false;
  engine::Vector3 vStarPos{0, 0, 0};

  void Update() override;

 private:
  controls::MissingNotice missing;
};

// Moves a camera rig with vertical swipes anywhere on the screen, every frame
// while held, without dead zone: the rig's world y (isMoveY) or else its world
// z changes by the pointer's vertical world motion, clamped to [min, max]
// (the lower bound applied first); the other coordinates stay. A release ends
// the gesture. When the control's camera moves with the rig, the reference
// follows the camera, so a finger held still keeps the rig still.
class SwipeMoveCamera : public engine::Component {
 public:
  float min = 0;
  float max = 0;
  engine::Ref<engine::Camera> _cam;
  engine::Ref<engine::Transform> tfRotate;  // the rig to move
  bool isMoveY = false;

  bool isTouch = false;
  engine::Vector3 vStarPos{0, 0, 0};

  void Update() override;

 private:
  controls::MissingNotice missing;
};

// Slides tfRotate within a rectangle of its local x-y plane while its object
// is dragged: wire OnDrag to the object's drag event and OnOut to its release
// (or exit). With willDrop the object's rigid body is removed when a drag
// begins and one is given back (with z frozen when isBlockZ) at release, so
// the object hangs while held and falls when let go.
class SwipePosition : public engine::Component {
 public:
  engine::Ref<engine::Camera> _cam;
  engine::Ref<engine::Transform> tfRotate;  // the node to move
  float minX = -2;
  float maxX = 2;
  float minY = 0;
  float maxY = 5;
  bool willDrop = true;
  bool isBlockZ = true;

  engine::Vector3 vStarPos{0, 0, 0};

  // Ignored unless the primary pointer is held. The first call of a drag
  // stores the reference (and lets go of the body); later ones past the
  // dead zone move the node by the pointer's motion, clamped.
  void OnDrag();
  void OnOut();

 private:
  controls::MissingNotice missing;
};

// Moves tfMove along its local x by the world x motion of the pointer's hits
// on a drag surface: wire the three handlers to the surface's pointer down,
// drag and up events. Only pointer events of the mouse buttons and the first
// touch count. A drag off the surface lets go; the next hit re-anchors
// without a jump.
class SwipeObjecjAndMove : public engine::Component {
 public:
  engine::Ref<engine::Transform> tfMove;

  bool isDragging = false;
  float lastDragX = 0;

  void OnPointerDown(engine::BaseEventData* data);
  void OnDrag(engine::BaseEventData* data);
  void OnPointerUp(engine::BaseEventData* data);

 private:
  controls::MissingNotice missing;
};

// ---- Camera shake ----------------------------------------------------------------

// Shakes a camera node about the local position it had when this component
// was enabled. Shake(d) runs for d / decreaseFactor seconds; each frame the
// node moves 30 % of the way to a random point within shakeAmount x the
// remaining duration of the rest position, so the shake fades out linearly.
// While not shaking, the node is held at its rest position.
// With reduced motion on (Comfort) it never leaves its rest position.
class CameraShake : public engine::Component {
 public:
  engine::Ref<engine::Transform> camTransform;  // the main camera's node if unset at creation
  float shakeDuration = 0;  // seconds left
  float shakeAmount = 0.7f;
  float decreaseFactor = 1;

  engine::Vector3 originalPos{0, 0, 0};

  // Starts (or restarts) a shake of `duration` seconds; 0 or less does nothing.
  void Shake(float duration);

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  controls::MissingNotice missing;
};

// ---- Pointer raycaster -------------------------------------------------------------

// Orders hits by distance, nearest first; one shared instance.
struct RaycastHitComparer {
  static const RaycastHitComparer instance;
  bool operator()(const engine::RaycastHit& a, const engine::RaycastHit& b) const { return a.distance < b.distance; }
};

// The engine's 3D raycaster (same ray, masks and maxRayIntersections) that
// also remembers its last cast, so a mini-game can ask where on the texture
// of the nearest collider the pointer landed.
class MyPhysicsRaycaster : public engine::PhysicsRaycaster {
 public:
  // Appends one record per hit, nearest first, with index counting on from
  // the records already in `results`.
  void Raycast(engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& results) override;
  // The texture coordinate of the last cast's nearest hit: (0, 0) when it hit
  // nothing, none was made yet, or the collider has no texture mapping.
  engine::Vector2 GetHitTexCoord() const;

 private:
  // The current cast's hits, nearest first, at most maxRayIntersections when
  // that is above 0.
  std::vector<engine::RaycastHit> m_Hits;
  // The last cast's hits. Only their values are read later: the collider
  // pointers in them may be gone by then.
  std::vector<engine::RaycastHit> m_cacheHits;
};
