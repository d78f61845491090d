/*
 * Converts points between world, viewport and screen pixels, and keeps the screen size and safe
 * area for the process. Screen points are first scaled by the camera's PixelRect to a 0..1
 * viewport, then taken through the inverse of projection times view; the other direction runs the
 * steps backwards. Matrices are rebuilt on each call from the current fields, transform and screen
 * size, so they need no refresh after a change.
 */
#include "engine/core/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/core.h"

namespace engine {
namespace {
struct ScreenState {
  int width = 540, height = 960;
  bool safeSet = false;
  Rect safe;
};
ScreenState& GetScreen() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::Width() { return GetScreen().width; }
int Screen::Height() { return GetScreen().height; }
void Screen::SetSize(int w, int h) {
  GetScreen().width = w > 0 ? w : 1;
  GetScreen().height = h > 0 ? h : 1;
}
Rect Screen::SafeArea() {
  const ScreenState& s = GetScreen();
  return s.safeSet ? s.safe : Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}
void Screen::ClearSafeArea() { GetScreen().safeSet = false; }
void Screen::SetSafeArea(Rect area) {
  GetScreen().safe = area;
  GetScreen().safeSet = true;
}

Camera* Camera::Main() {
  // Asked many times a frame, answered by a walk of every loaded object: the
  // answer holds until the hierarchy changes. A kept pointer cannot dangle,
  // since destroying anything changes the version first.
  World::MainCameraCache& cache = World::Current().mainCameraCache;
  const uint64_t version = detail::HierarchyVersion();
  if (cache.version == version) return cache.camera;
  Camera* found = nullptr;
  for (Camera* c : FindObjectsOfType<Camera>())
    if (c->IsEnabled() && c->CompareTag("MainCamera")) {
      found = c;
      break;
    }
  // A null result is kept too, so a world without a main camera is not walked on every call.
  cache = {found, version};
  return found;
}

Rect Camera::PixelRect() const {
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::Aspect() const {
  const Rect view = PixelRect();
  return view.height > 0 ? view.width / view.height : 1.0f;
}

Matrix4 Camera::ViewMatrix() const {
  const Transform* t = GetTransform();
  // The transform's scale is left out, so a scaled camera object does not stretch the view.
  Matrix4 world = glm::translate(Matrix4(1.0f), t->GetPosition()) * glm::mat4_cast(t->GetRotation());
  return glm::inverse(world);
}

Matrix4 Camera::ProjectionMatrix() const {
  float aspect = Aspect();
  if (orthographic) {
    // Size 5 on a 540 by 960 view has aspect 0.5625 and shows 10 units by 5.625.
    float h = orthographicSize, w = h * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspectiveLH_NO(fieldOfView * math::DEG2RAD, aspect, nearClipPlane, farClipPlane);
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  // Point at distance v.z along the view: intersect the ray through the viewport point.
  Vector2 ndc(v.x * 2 - 1, v.y * 2 - 1);
  Matrix4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
  if (orthographic) {
    Vector4 p = inv * Vector4(ndc, -1, 1);
    Vector3 nearPoint = Vector3(p) / p.w;
    // The point found lies on the near plane already, so with near 0.3 a z of 10 adds 9.7.
    return nearPoint + GetTransform()->Forward() * (v.z - nearClipPlane);
  }
  Vector4 far = inv * Vector4(ndc, 1, 1);
  Vector3 farPoint = Vector3(far) / far.w;
  Vector3 eye = GetTransform()->GetPosition();
  Vector3 dir = glm::normalize(farPoint - eye);
  float along = glm::dot(dir, GetTransform()->Forward());
  // v.z is depth along the view, not length along the ray. For a ray 60 degrees off axis, along is
  // 0.5 and z 10 becomes 20 units.
  return eye + dir * (along > 1e-6f ? v.z / along : v.z);
}

Vector3 Camera::WorldToViewportPoint(Vector3 w) const {
  Vector4 clip = ProjectionMatrix() * ViewMatrix() * Vector4(w, 1);
  Vector3 view = Vector3(ViewMatrix() * Vector4(w, 1));
  // In perspective, w is 0 for a point level with the camera, and the division needs a non-zero
  // value.
  if (std::abs(clip.w) < 1e-12f) clip.w = 1e-12f;
  Vector3 ndc = Vector3(clip) / clip.w;
  // z is the view depth rather than clip depth, so ViewportToWorldPoint can take the result back.
  return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, view.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  const Rect view = PixelRect();
  return ViewportToWorldPoint({(s.x - view.x) / view.width, (s.y - view.y) / view.height, s.z});
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 v = WorldToViewportPoint(world);
  const Rect view = PixelRect();
  return {view.x + v.x * view.width, view.y + v.y * view.height, v.z};
}

Ray Camera::ScreenPointToRay(Vector2 s) const {
  // Two points one unit of depth apart give the direction, which works for both projections; the
  // ray starts on the near plane, not at the camera.
  Vector3 nearPoint = ScreenToWorldPoint({s.x, s.y, nearClipPlane});
  Vector3 farPoint = ScreenToWorldPoint({s.x, s.y, nearClipPlane + 1.0f});
  return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

// The parameter's value is unused; its type picks this overload.
std::span<const std::pair<CameraClearFlags, const char*>> EnumNames(CameraClearFlags) {
  static const std::pair<CameraClearFlags, const char*> names[] = {
      {CameraClearFlags::Skybox, "Skybox"}, {CameraClearFlags::SolidColor, "SolidColor"},
      {CameraClearFlags::Depth, "Depth"}, {CameraClearFlags::Nothing, "Nothing"}};
  return names;
}

DW_REGISTER_COMPONENT(Camera, "Camera") {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("orthographic", &Camera::orthographic);
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("clearFlags", &Camera::clearFlags);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("depth", &Camera::depth);
  t.Field("cullingMask", &Camera::cullingMask);
  t.Field("rect", &Camera::rect);
}

}  // namespace engine
