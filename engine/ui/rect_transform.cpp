#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/ui/ui_internal.h"

namespace engine {
namespace ui_detail {

Affine2 Affine2::Of(const Transform& transform) {
  const Matrix4& m = transform.GetLocalToWorldMatrix();
  return {Vector2(m[3].x, m[3].y), Vector2(m[0].x, m[0].y), Vector2(m[1].x, m[1].y)};
}

bool Affine2::Invert(Vector2 world, Vector2& local) const {
  const float det = ex.x * ey.y - ey.x * ex.y;
  if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false;
  const Vector2 d = world - origin;
  local = {(d.x * ey.y - ey.x * d.y) / det, (ex.x * d.y - d.x * ex.y) / det};
  return true;
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect BoundsOf(const Vector2 points[4]) {
  Vector2 lo = points[0], hi = points[0];
  for (int i = 1; i < 4; ++i) {
    lo = glm::min(lo, points[i]);
    hi = glm::max(hi, points[i]);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void CornersOf(const Transform& transform, const Rect& r, Vector2 out[4]) {
  const Affine2 a = Affine2::Of(transform);
  out[0] = a.Apply({r.x, r.y});
  out[1] = a.Apply({r.x, r.y + r.height});
  out[2] = a.Apply({r.x + r.width, r.y + r.height});
  out[3] = a.Apply({r.x + r.width, r.y});
}

}  // namespace ui_detail

namespace {

// A plain object passes its parent's area on, centred on its own origin.
Rect Centred(const Rect& area) { return {-area.width * 0.5f, -area.height * 0.5f, area.width, area.height}; }

}  // namespace

Rect ChildAreaOf(const Transform* transform) {
  if (!transform) return {};
  const GameObject* object = transform->GetGameObject();
  if (Canvas* canvas = object->GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
    return ui_detail::PlaceRoot(*canvas);
  }
  if (auto* rect = object->GetComponent<RectTransform>()) return rect->LayoutIn(ChildAreaOf(transform->GetParent()));
  return Centred(ChildAreaOf(transform->GetParent()));
}

Rect RectTransform::LayoutIn(const Rect& parent) {
  // Most rectangles hold still from frame to frame: with the same inputs and
  // the Transform where we left it, the answer and the Transform stay as they are.
  Transform* t = GetTransform();
  const Vector3 local = t->GetLocalPosition();
  // Compared bit for bit: one block compare is cheaper than the arithmetic it
  // saves, where fourteen float compares were not. Equal bits give equal
  // results; a -0 for a 0 only costs one layout more.
  static_assert(sizeof(Inputs) == 14 * sizeof(float), "no padding between the compared fields");
  const Inputs inputs = Current(parent);
  if (synced_ && local.x == written_.x && local.y == written_.y &&
      std::memcmp(&inputs, &laidOut_, sizeof(Inputs)) == 0)
    return rect_;

  const Vector2 parentMin(parent.x, parent.y), parentSize(parent.width, parent.height);
  const Vector2 size = parentSize * (anchorMax - anchorMin) + sizeDelta;
  const Vector2 anchorPoint = parentMin + parentSize * (anchorMin + (anchorMax - anchorMin) * pivot);

  // Someone else moved the Transform since we last placed it: take that as the new anchored position.
  if (synced_ && (local.x != written_.x || local.y != written_.y)) anchoredPosition = Vector2(local.x, local.y) - anchorPoint;
  const Vector2 wanted = anchorPoint + anchoredPosition;
  if (local.x != wanted.x || local.y != wanted.y) t->SetLocalPosition({wanted.x, wanted.y, local.z});
  written_ = wanted;
  synced_ = true;
  laidOut_ = Current(parent);  // anchoredPosition may have just been taken from the Transform
  rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  return rect_;
}

Rect RectTransform::GetRect() const {
  // Reading a rectangle brings the Transform in line first, so a const query may move it.
  auto* self = const_cast<RectTransform*>(this);
  if (Canvas* canvas = GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) return ChildAreaOf(GetTransform());
  return self->LayoutIn(ChildAreaOf(GetTransform()->GetParent()));
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  anchoredPosition = position;
  synced_ = false;  // the field wins over the Transform this time
  GetRect();
}

void RectTransform::SetOffsetMin(Vector2 offset) {
  const Vector2 delta = offset - GetOffsetMin();
  sizeDelta -= delta;
  anchoredPosition += delta * (Vector2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 offset) {
  const Vector2 delta = offset - GetOffsetMax();
  sizeDelta += delta;
  anchoredPosition += delta * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const int i = axis == 0 ? 0 : 1;
  const Rect parent = ChildAreaOf(GetTransform()->GetParent());
  const float parentSize = i == 0 ? parent.width : parent.height;
  sizeDelta[i] = size - parentSize * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
  const Rect r = GetRect();
  corners[0] = {r.x, r.y, 0};
  corners[1] = {r.x, r.y + r.height, 0};
  corners[2] = {r.x + r.width, r.y + r.height, 0};
  corners[3] = {r.x + r.width, r.y, 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  GetLocalCorners(corners);
  for (int i = 0; i < 4; ++i) corners[i] = GetTransform()->TransformPoint(corners[i]);
}

Rect RectTransform::GetScreenRect() const {
  Vector2 corners[4];
  ui_detail::CornersOf(*GetTransform(), GetRect(), corners);
  return ui_detail::BoundsOf(corners);
}

Rect RectTransform::GetCanvasRect() const {
  const Rect r = GetScreenRect();
  const Canvas* canvas = GetComponentInParent<Canvas>();
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  return {r.x / scale, r.y / scale, r.width / scale, r.height / scale};
}

bool RectTransform::ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const {
  GetRect();  // places the Transform
  return ui_detail::Affine2::Of(*GetTransform()).Invert(screenPoint, local);
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
  Vector2 local;
  return ScreenPointToLocal(screenPoint, local) && GetRect().Contains(local);
}

DW_REGISTER_COMPONENT(RectTransform, "RectTransform") {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
  t.Field("pivot", &RectTransform::pivot);
}

}  // namespace engine
