/*
 * Keeps the registered canvases, widgets and running fades, and turns them into what is drawn each
 * frame. Animate refreshes the widgets, advances the fades and then lays out the root canvases, so
 * layout sees what the first two steps changed. Drawing is pulled by the renderer through an
 * overlay callback: Draw asks BuildFrame for batches, and BuildFrame walks the canvases in the
 * order SortingCanvases gives. The lists hold Refs whose object may be gone, so every loop tests
 * an entry before using it.
 */
#include <algorithm>
#include <cmath>

#include "engine/ui/ui_internal.h"

namespace engine {
namespace {

template <class T>
void AddOnce(std::vector<Ref<T>>& list, T* item) {
  // Dead entries are dropped on each add, so they do not pile up. Adding an item that is already
  // listed keeps its first position, which for canvases decides ties in the drawing order.
  std::erase_if(list, [](const Ref<T>& r) { return !r.Get(); });
  for (const Ref<T>& r : list)
    if (r.Get() == item) return;
  list.emplace_back(item);
}

template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, T* item) {
  std::erase_if(list, [item](const Ref<T>& r) { return !r.Get() || r.Get() == item; });
}

}  // namespace

UISystem& UISystem::Current() { return World::Current().GetSystem<UISystem>(); }

UISystem::UISystem() = default;

// NaN is caught first because std::clamp would let it through; other values are limited, so 3
// becomes 2 and 0.1 becomes 0.5.
void UISystem::SetTextScale(float scale) { textScale_ = std::isnan(scale) ? 1.0f : std::clamp(scale, 0.5f, 2.0f); }

// The overlay is not removed here: the render system may already be gone
// when the world ends. The overlay checks `alive_` instead.
UISystem::~UISystem() { *alive_ = false; }

// Runs from both BeginFrame and Animate. While there is no renderer overlayId_ stays 0 and the
// next call tries again; a nonzero id makes later calls return at once.
void UISystem::EnsureOverlay() {
  if (overlayId_ != 0) return;
  World* world = World::TryCurrent();
  RenderSystem* render = world ? world->FindSystem<RenderSystem>() : nullptr;
  if (!render) return;  // headless without a renderer: nothing to draw on
  // The callback may outlive this object, so it holds only a weak reference to the flag and
  // touches `this` only after seeing the flag still true.
  std::weak_ptr<bool> alive = alive_;
  overlayId_ = render->AddOverlay([this, alive](gfx::Device& device) {
    if (auto flag = alive.lock(); flag && *flag) Draw(device);
  });
}

void UISystem::BeginFrame() {
  EnsureOverlay();
  // After the input system's BeginFrame: this frame's keys are in.
  Navigate();
}

void UISystem::Animate(float /*dt*/) {
  EnsureOverlay();
  const float scaled = Time::DeltaTime(), unscaled = Time::UnscaledDeltaTime();
  // Widgets first, so a fade started by this frame's press already shows in this frame.
  const std::vector<Ref<Selectable>> selectables = selectables_;  // copied: a refresh may enable or disable widgets
  for (const Ref<Selectable>& s : selectables)
    if (Selectable* selectable = s.Get(); selectable && selectable->IsActiveAndEnabled()) selectable->Refresh(unscaled);

  std::vector<Ref<Graphic>> fading;
  // Swapped out first, so a StartFade made during the loop goes into the new fading_ and not into
  // the vector being iterated. Only fades that report more to do are put back.
  fading.swap(fading_);
  for (const Ref<Graphic>& g : fading)
    if (Graphic* graphic = g.Get(); graphic && graphic->AdvanceFade(scaled, unscaled)) fading_.push_back(g);

  LayoutAll();
}

void UISystem::LayoutAll() {
  const std::vector<Ref<Canvas>> canvases = canvases_;
  for (const Ref<Canvas>& c : canvases)
    if (Canvas* canvas = c.Get(); canvas && canvas->IsActiveAndEnabled() && canvas->IsRootCanvas())
      ui_detail::LayOutRootCanvas(*canvas);
  // Called for its side effect, the render order stored on each canvas; the returned list is not
  // needed here.
  SortingCanvases();
}

// Gives every live canvas a render order: -1 if it does not draw in its own place, otherwise its
// index in the result. The sort is stable, so equal sortingOrder values keep registration order:
// A, B, C with 5, 0, 5 come out as B=0, A=1, C=2.
std::vector<Canvas*> UISystem::SortingCanvases() {
  std::vector<Canvas*> order;
  for (const Ref<Canvas>& c : canvases_) {
    Canvas* canvas = c.Get();
    if (!canvas) continue;
    canvas->SetRenderOrder(-1);
    if (!canvas->IsActiveAndEnabled()) continue;
    // Under a disabled canvas nothing draws.
    bool hidden = false;
    for (const Transform* t = canvas->GetTransform()->GetParent(); t && !hidden; t = t->GetParent())
      if (const Canvas* above = t->GetGameObject()->GetComponent<Canvas>(); above && !above->IsEnabled()) hidden = true;
    if (hidden) continue;
    if (canvas->IsRootCanvas() || canvas->overrideSorting) order.push_back(canvas);
  }
  std::stable_sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (std::size_t i = 0; i < order.size(); ++i) order[i]->SetRenderOrder(static_cast<int>(i));
  return order;
}

std::vector<UiBatch> UISystem::BuildFrame() {
  std::vector<UiBatch> batches;
  for (Canvas* canvas : SortingCanvases()) {
    UiBatch batch;
    batch.canvas = canvas;
    batch.scaleFactor = canvas->ScaleFactor();
    batch.canvasSize = canvas->GetSize();
    ui_detail::Walk draw;
    draw.graphic = [&batch](Graphic& graphic, const UiContext& context) { graphic.Populate(batch, context); };
    // Runs after the field's whole subtree, so the caret is added after, and drawn over, the
    // field's children.
    draw.leave = [&batch](GameObject& object, const UiContext& context) {
      if (auto* field = object.GetComponent<InputField>(); field && field->IsEnabled()) field->PopulateCaret(batch, context);
    };
    ui_detail::WalkCanvas(*canvas, draw);
    batches.push_back(std::move(batch));
  }
  // The focus ring and the cursor are drawn over every canvas.
  if (UiBatch navigation = NavigationBatch(); !navigation.items.empty()) batches.push_back(std::move(navigation));
  return batches;
}

void UISystem::Draw(gfx::Device& device) {
  for (const UiBatch& batch : BuildFrame()) {
    if (batch.items.empty()) continue;
    device.BeginUi(batch.canvasSize);
    for (const UiDrawItem& item : batch.items) {
      if (item.isText) device.DrawUiText(item.text);
      else device.DrawUi(item.draw);
    }
  }
}

void UISystem::Add(Canvas* canvas) { AddOnce(canvases_, canvas); }
void UISystem::Remove(Canvas* canvas) { RemoveFrom(canvases_, canvas); }
void UISystem::Add(Selectable* selectable) { AddOnce(selectables_, selectable); }
void UISystem::Remove(Selectable* selectable) { RemoveFrom(selectables_, selectable); }
void UISystem::StartFade(Graphic* graphic) { AddOnce(fading_, graphic); }

}  // namespace engine
