#pragma once
// Shared pieces of the UI module's sources: 2D placement of a transform,
// rectangle helpers, and the walk of a canvas's tree that layout, drawing
// and raycasting share.

#include <functional>
#include <optional>
#include <vector>

#include "engine/ui/ui.h"

namespace engine {

// A draw the UI hands to the device, kept as data so a headless run can see
// what would be drawn. Rectangles are canvas units of the batch.
struct UiDrawItem {
  Ref<Graphic> source;  // null for a text field's caret
  bool isText = false;
  gfx::UiDraw draw;  // !isText
  gfx::UiText text;  // isText
};

// One canvas's draws in drawing order: one device UI pass of canvasSize units.
struct UiBatch {
  Ref<Canvas> canvas;
  Vector2 canvasSize{0, 0};
  float scaleFactor = 1.0f;  // view pixels per unit
  std::vector<UiDrawItem> items;
};

// What a graphic gets from the tree above it when it is drawn or hit.
struct UiContext {
  float alpha = 1.0f;            // product of the canvas groups
  bool blocksRaycasts = true;
  bool interactable = true;
  std::optional<Rect> clip;      // view pixels
  Canvas* canvas = nullptr;      // the canvas whose batch it belongs to
  Rect rect;                     // the element's own rectangle (RectTransform::GetRect)
};

}  // namespace engine

namespace engine::ui_detail {

// The xy part of a transform's world matrix: the canvas is flat, so the
// rotation about x and y and every z are ignored.
struct Affine2 {
  Vector2 origin{0, 0}, ex{1, 0}, ey{0, 1};
  static Affine2 Of(const Transform& transform);
  Vector2 Apply(Vector2 local) const { return origin + ex * local.x + ey * local.y; }
  // False when the matrix is singular (a zero scale).
  bool Invert(Vector2 world, Vector2& local) const;
};

Rect Intersect(const Rect& a, const Rect& b);
Rect BoundsOf(const Vector2 points[4]);
// Corners of a local rectangle through a transform, bottom left first, counter-clockwise... as GetWorldCorners.
void CornersOf(const Transform& transform, const Rect& local, Vector2 out[4]);

// The running world's renderer and its device, never created here; null headless.
RenderSystem* CurrentRender();
gfx::Device* CurrentDevice();
// A picture resource's texture on the current device (null headless or when missing).
gfx::TextureHandle TextureFor(const std::string& path, gfx::TextureWrap wrap);

gfx::Rect ToGfx(const Rect& r);
// The context's clip (view pixels) in the units of a batch with `scale` pixels per unit.
std::optional<gfx::Rect> ClipIn(const UiContext& context, float scale);

// The root canvas's rectangle in its own units (centred on its pivot).
Rect RootRect(const Canvas& root);
// Puts a root canvas's Transform over the view (Canvas::ApplyRootTransform)
// and returns RootRect(root), working the scale out once for both.
Rect PlaceRoot(Canvas& root);
// The canvas that decides where an object's graphics draw: the nearest
// enabled canvas with overrideSorting, or the root. Null outside a canvas.
Canvas* SortingCanvasOf(const GameObject& object);

struct Walk {
  // Called for every enabled graphic on an active object, in drawing order.
  std::function<void(Graphic&, const UiContext&)> graphic;
  // Called after an object's subtree, with the object's own context.
  std::function<void(GameObject&, const UiContext&)> leave;
};

// Walks `canvas`'s subtree, laying out every rectangle on the way; nested
// canvases with their own sorting are skipped (they draw and take hits in
// their own place).
void WalkCanvas(Canvas& canvas, const Walk& walk);
// Lays out a root canvas's subtree (nested canvases included) and nothing
// else: what WalkCanvas places, without building the context on the way.
void LayOutRootCanvas(Canvas& root);

}  // namespace engine::ui_detail
