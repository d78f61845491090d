/*
 * Finds the graphics of one canvas that lie under a pointer position. Raycast walks the canvas
 * with ui_detail::WalkCanvas, tests each graphic the walk hands it and appends the hits to the
 * caller's list with the topmost first. The two priority getters report sorting values of the
 * canvas on the same object, or 0 when there is none.
 */
#include "engine/ui/ui_internal.h"

namespace engine {

void GraphicRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->IsActiveAndEnabled()) return;
  // A nested canvas without its own sorting is part of its root's raycasts.
  if (!canvas->IsRootCanvas() && !canvas->overrideSorting) return;

  const Vector2 point = eventData.position;
  const int sortingOrder = canvas->sortingOrder;
  std::vector<RaycastResult> hits;
  int depth = 0;
  ui_detail::Walk walk;
  walk.graphic = [&](Graphic& graphic, const UiContext& context) {
    ++depth;  // counts every graphic drawn, so depth follows the drawing order
    if (!graphic.raycastTarget || !context.blocksRaycasts) return;
    if (context.clip && !context.clip->Contains(point)) return;
    Vector2 local;
    // The point is tested in the graphic's own space, so rotated and scaled graphics are hit by
    // their real shape. A transform flattened to no area cannot be inverted and counts as a miss.
    if (!ui_detail::Affine2::Of(*graphic.GetTransform()).Invert(point, local) || !context.rect.Contains(local)) return;
    RaycastResult r;
    r.gameObject = graphic.GetGameObject();
    r.module = this;
    r.depth = depth;
    r.sortingOrder = sortingOrder;
    r.worldPosition = {point.x, point.y, 0.0f};
    r.worldNormal = {0.0f, 0.0f, -1.0f};
    r.screenPosition = point;
    hits.push_back(r);
  };
  ui_detail::WalkCanvas(*canvas, walk);
  // Front first: the last drawn is on top.
  for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
    // The list may already hold other hits: with three entries in it, the first one added here
    // gets index 3.
    it->index = static_cast<int>(results.size());
    results.push_back(*it);
  }
}

int GraphicRaycaster::SortOrderPriority() const {
  const Canvas* canvas = GetComponent<Canvas>();
  return canvas ? canvas->sortingOrder : 0;
}

int GraphicRaycaster::RenderOrderPriority() const {
  const Canvas* canvas = GetComponent<Canvas>();
  return canvas ? canvas->RenderOrder() : 0;
}

DW_REGISTER_COMPONENT(GraphicRaycaster, "GraphicRaycaster") { t.Base<BaseRaycaster>(); }

}  // namespace engine
