/*
 * Two components that let an object follow the held pointer, one in height only and one in x and
 * y, once PressGrab has seen the press land on that object.
 */
#include "src/games/controls/pointer.h"

void DragMoveUp::Update() {
  engine::Camera* camera = controls::CameraOr(_cam.Get());
  if (!camera) return missing.Report(*this, "camera");
  if (!grab.Update(camera, GetGameObject())) return;
  engine::Transform* self = GetTransform();
  engine::Vector3 position = self->GetPosition();
  // Only y comes from the pointer; x and z keep their values.
  position.y = controls::PointerWorldPoint(camera).y;
  self->SetPosition(position);
}

void DragToMove::Update() {
  engine::Camera* camera = controls::CameraOr(_cam.Get());
  if (!camera) return missing.Report(*this, "camera");
  if (!grab.Update(camera, GetGameObject())) return;
  engine::Vector3 p = controls::PointerWorldPoint(camera);
  // World z is set to 0 whatever it was before.
  GetTransform()->SetPosition({p.x, p.y, 0});
}

DW_REGISTER_COMPONENT(DragMoveUp, "DragMoveUp") { t.Field("_cam", &DragMoveUp::_cam); }

DW_REGISTER_COMPONENT(DragToMove, "DragToMove") { t.Field("_cam", &DragToMove::_cam); }
