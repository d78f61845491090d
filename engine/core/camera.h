#pragma once
// Camera and Screen: how the world maps to the game's view.
//
// Screen coordinates are pixels of the game's 9:16 view (not the window),
// origin at the bottom left, y up. The world is left-handed: a camera looks
// along its +z. The renderer draws cameras in depth order; input turns
// screen points into rays through the same matrices.

#include <cstdint>
#include <span>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct Ray {
  Vector3 origin{0, 0, 0};
  Vector3 direction{0, 0, 1};
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Screen {
  static int Width();
  static int Height();
  static void SetSize(int width, int height);
  // The part of the view that no notch or rounded corner covers, in pixels.
  static Rect SafeArea();
  static void SetSafeArea(Rect area);
  // Back to the whole view (and following later size changes).
  static void ClearSafeArea();
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

std::span<const std::pair<CameraClearFlags, const char*>> EnumNames(CameraClearFlags);

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  float depth = 0;                    // lower draws first
  uint32_t cullingMask = 0xFFFFFFFFu;  // layers this camera draws
  Rect rect{0, 0, 1, 1};              // part of the view, 0..1

  // The first enabled camera tagged "MainCamera", or nullptr.
  static Camera* Main();

  // The part of the view this camera draws and takes pointer rays in, in
  // pixels (rect scaled by the current Screen size). Cheap: a few multiplies.
  Rect PixelRect() const;
  float Aspect() const;
  Matrix4 ViewMatrix() const;        // world to camera (camera looks along +z)
  Matrix4 ProjectionMatrix() const;  // camera to clip space, depth -1..1
  Ray ScreenPointToRay(Vector2 screen) const;
  // A screen point (pixels, z = distance from the camera along its view) as a world point.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // A world point as pixels, with z the distance in front of the camera.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
};

}  // namespace engine
