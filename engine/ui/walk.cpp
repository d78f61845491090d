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

// Layout alone needs no context (groups, masks, sorting): it visits what
// Walker visits and places exactly what Walker places. Which objects those are
// changes only with the hierarchy, so they are listed once per hierarchy
// version, parents before children, and each frame only lays the list out.
void ListLayout(const Transform* t, int parent, std::vector<Canvas::LayoutStep>& steps) {
  for (int i = 0; i < t->GetChildCount(); ++i) {
    const Transform* child = t->GetChild(i);
    const GameObject* object = child->GetGameObject();
    if (!object->IsActiveInHierarchy()) continue;
    Canvas* canvas = nullptr;
    RectTransform* rect = nullptr;
    for (const auto& c : object->GetComponentList()) {
      if (c->IsDestroyed()) continue;
      if (!canvas) canvas = ComponentCast<Canvas>(c.get());
      if (!rect) rect = ComponentCast<RectTransform>(c.get());
      if (canvas && rect) break;
    }
    if (canvas && !canvas->IsEnabled()) continue;  // a disabled canvas hides its subtree
    steps.push_back({rect, parent});
    ListLayout(child, static_cast<int>(steps.size()) - 1, steps);
  }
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

void LayOutRootCanvas(Canvas& canvas) {
  Canvas::LayoutPlan& plan = canvas.GetLayoutPlan();
  if (const uint64_t version = detail::HierarchyVersion(); plan.version != version) {
    plan.steps.clear();
    ListLayout(canvas.GetTransform(), -1, plan.steps);
    plan.version = version;
  }
  // The object's first canvas places it, as in Walker.
  Canvas* first = canvas.GetGameObject()->GetComponent<Canvas>();
  const Rect root = PlaceRoot(first ? *first : canvas);
  plan.areas.resize(plan.steps.size());
  for (std::size_t i = 0; i < plan.steps.size(); ++i) {
    const Canvas::LayoutStep& step = plan.steps[i];
    const Rect& parentArea = step.parent < 0 ? root : plan.areas[static_cast<std::size_t>(step.parent)];
    plan.areas[i] = step.rect ? step.rect->LayoutIn(parentArea) : Centred(parentArea);
  }
}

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
