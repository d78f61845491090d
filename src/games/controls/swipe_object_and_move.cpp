/*
 * Slides a node along its local x as the pointer is dragged. Pointer down stores the world x of
 * the press raycast, and each drag adds the change in raycast x and stores the new value.
 * isDragging tells whether lastDragX is a usable start.
 */
#include "src/games/controls/pointer.h"

namespace {

// The event as a pointer event of a mouse button or the first touch, else nullptr.
engine::PointerEventData* FirstPointer(engine::BaseEventData* data) {
  // A null or non-pointer event gives nullptr here, and the handlers then ignore it.
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  return pointer && pointer->pointerId <= 0 ? pointer : nullptr;
}

}  // namespace

void SwipeObjecjAndMove::OnPointerDown(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = FirstPointer(data);
  if (!pointer) return;
  isDragging = true;
  lastDragX = pointer->pointerPressRaycast.worldPosition.x;
}

void SwipeObjecjAndMove::OnDrag(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = FirstPointer(data);
  if (!pointer) return;
  if (!pointer->pointerCurrentRaycast.gameObject.Get()) {
    // With nothing under the pointer the drag is suspended, so the next hit starts from its own x
    // and the node does not jump across the gap.
    isDragging = false;
    return;
  }
  float x = pointer->pointerCurrentRaycast.worldPosition.x;
  if (isDragging) {
    if (engine::Transform* node = tfMove.Get()) {
      engine::Vector3 local = node->GetLocalPosition();
      local.x += x - lastDragX;
      node->SetLocalPosition(local);
    } else {
      missing.Report(*this, "node to move (tfMove)");
    }
  } else {
    isDragging = true;
  }
  lastDragX = x;
}

void SwipeObjecjAndMove::OnPointerUp(engine::BaseEventData* data) {
  if (FirstPointer(data)) isDragging = false;
}

DW_REGISTER_COMPONENT(SwipeObjecjAndMove, "SwipeObjecjAndMove") {
  t.Field("tfMove", &SwipeObjecjAndMove::tfMove);
  t.Method("OnPointerDown", &SwipeObjecjAndMove::OnPointerDown);
  t.Method("OnDrag", &SwipeObjecjAndMove::OnDrag);
  t.Method("OnPointerUp", &SwipeObjecjAndMove::OnPointerUp);
}
