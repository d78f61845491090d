#include <vector>

#include "engine/ui/ui_internal.h"

namespace engine::ui_detail {
namespace {

Rect Centred(const Rect& area) { return {-area.width * 0.5f, -area.height * 0.5f, area.width, area.height}; }

// The groups and the mask on one object, applied to what its parent passed down.
void ApplyOwn(const GameObject& object, const Rect& ownRect, UiContext& context) {
  for (const auto& c : object.GetComponentList()) {
    if (c->IsDestroyed() || !c->IsEnabled()) continue;
    if (auto* group = ComponentCast<CanvasGroup>(c.get())) {
      if (group->ignoreParentGroups) {
        context.alpha = group->alpha;
        context.blocksRaycasts = group->blocksRaycasts;
        context.interactable = group->interactable;
      } else {
        context.alpha *= group->alpha;
        context.blocksRaycasts = context.blocksRaycasts && group->blocksRaycasts;
        context.interactable = context.interactable && group->interactable;
      }
    } else if (detail::IsA<RectMask>(*c)) {
      Vector2 corners[4];
      CornersOf(*object.GetTransform(), ownRect, corners);
      const Rect box = BoundsOf(corners);
      context.clip = context.clip ? Intersect(*context.clip, box) : box;
    }
  }
}

struct Walker {
  const Walk& walk;

  void Visit(Transform* t, UiContext context, const Rect& parentArea, bool isStart) {
    GameObject* object = t->GetGameObject();
    if (!object->IsActiveInHierarchy()) return;
    Canvas* canvas = object->GetComponent<Canvas>();
    if (canvas && !isStart) {
      if (!canvas->IsEnabled()) return;  // a disabled canvas hides its subtree
      if (canvas->overrideSorting) return;  // drawn in its own place
    }

    Rect own;
    if (isStart && canvas && canvas->IsRootCanvas()) {
      own = PlaceRoot(*canvas);
    } else if (auto* rect = object->GetComponent<RectTransform>()) {
      own = rect->LayoutIn(parentArea);
    } else {
      own = Centred(parentArea);
    }
    context.rect = own;
    ApplyOwn(*object, own, context);
    if (canvas && (isStart || canvas->overrideSorting)) context.canvas = canvas;

    if (walk.graphic) {
      for (const auto& c : object->GetComponentList()) {
        if (c->IsDestroyed() || !c->IsEnabled()) continue;
        if (auto* graphic = ComponentCast<Graphic>(c.get())) walk.graphic(*graphic, context);
      }
    }
    for (int i = 0; i < t->GetChildCount(); ++i) Visit(t->GetChild(i), context, own, false);
    if (walk.leave) walk.leave(*object, context);
  }
};

// Layout alone needs no context (groups, masks, sorting): one scan of each
// object's components finds its canvas and its rectangle, and the rest of
// the full walk is skipped. It places exactly what Walker places.
void LayOut(Transform* t, const Rect& parentArea, bool isStart) {
  GameObject* object = t->GetGameObject();
  if (!object->IsActiveInHierarchy()) return;
  Canvas* canvas = nullptr;
  RectTransform* rect = nullptr;
  for (const auto& c : object->GetComponentList()) {
    if (c->IsDestroyed()) continue;
    if (!canvas) canvas = ComponentCast<Canvas>(c.get());
    if (!rect) rect = ComponentCast<RectTransform>(c.get());
    if (canvas && rect) break;
  }
  if (canvas && !isStart && !canvas->IsEnabled()) return;  // a disabled canvas hides its subtree
  Rect own;
  if (isStart && canvas && canvas->IsRootCanvas()) {
    own = PlaceRoot(*canvas);
  } else if (rect) {
    own = rect->LayoutIn(parentArea);
  } else {
    own = Centred(parentArea);
  }
  for (int i = 0; i < t->GetChildCount(); ++i) LayOut(t->GetChild(i), own, false);
}

// What the tree above an object (excluding it) hands down to it.
UiContext ContextAbove(const GameObject& object) {
  std::vector<const Transform*> chain;
  for (const Transform* t = object.GetTransform()->GetParent(); t; t = t->GetParent()) chain.push_back(t);
  UiContext context;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const GameObject& above = *(*it)->GetGameObject();
    if (!above.GetComponentInParent<Canvas>()) continue;  // above the root canvas
    ApplyOwn(above, ChildAreaOf(*it), context);
  }
  return context;
}

}  // namespace

void LayOutRootCanvas(Canvas& canvas) { LayOut(canvas.GetTransform(), Rect{}, true); }

void WalkCanvas(Canvas& canvas, const Walk& walk) {
  GameObject& object = *canvas.GetGameObject();
  UiContext context;
  Rect parentArea;
  if (!canvas.IsRootCanvas()) {
    context = ContextAbove(object);
    parentArea = ChildAreaOf(canvas.GetTransform()->GetParent());
  }
  context.canvas = &canvas;
  Walker{walk}.Visit(canvas.GetTransform(), context, parentArea, true);
}

}  // namespace engine::ui_detail
