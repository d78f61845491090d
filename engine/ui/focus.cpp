#include <algorithm>
#include <cmath>

#include "engine/ui/ui_internal.h"

namespace engine {
namespace {

UISystem::NavigationHandlers& Handlers() {
  static UISystem::NavigationHandlers handlers;
  return handlers;
}

bool Under(const Transform* t, const GameObject* root) {
  if (!root) return true;
  for (; t; t = t->GetParent())
    if (t->GetGameObject() == root) return true;
  return false;
}

// The ring's look: a bright band a little outside the widget, thick enough to
// see on every background of the game (a dark edge under a light band).
constexpr glm::vec4 RING_EDGE{0.16f, 0.09f, 0.05f, 0.9f};
constexpr glm::vec4 RING_BAND{1.0f, 0.84f, 0.0f, 1.0f};
constexpr float RING_MARGIN = 0.008f;      // of the view height
constexpr float RING_THICKNESS = 0.006f;   // of the view height
constexpr float CURSOR_RADIUS = 0.016f;    // of the view height

void Frame(UiBatch& batch, Rect r, float thickness, glm::vec4 color) {
  auto bar = [&](float x, float y, float w, float h) {
    UiDrawItem item;
    item.draw.rect = {x, y, w, h};
    item.draw.color = color;
    batch.items.push_back(std::move(item));
  };
  bar(r.x - thickness, r.y - thickness, r.width + 2 * thickness, thickness);  // bottom
  bar(r.x - thickness, r.y + r.height, r.width + 2 * thickness, thickness);   // top
  bar(r.x - thickness, r.y, thickness, r.height);                             // left
  bar(r.x + r.width, r.y, thickness, r.height);                               // right
}

void Disc(UiBatch& batch, Vector2 centre, float radius, glm::vec4 color) {
  UiDrawItem item;
  item.draw.rect = {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius};
  item.draw.cornerRadius = radius;
  item.draw.color = color;
  batch.items.push_back(std::move(item));
}

const KeyCursor* CursorOfWorld() {
  World* world = World::TryCurrent();
  const InputSystem* input = world ? world->FindSystem<InputSystem>() : nullptr;
  return input ? &input->Cursor() : nullptr;
}

}  // namespace

void UISystem::SetNavigationHandlers(NavigationHandlers handlers) { Handlers() = std::move(handlers); }

std::vector<Selectable*> UISystem::FocusOrder() const {
  struct Entry {
    Selectable* selectable;
    Rect rect;
  };
  std::vector<Entry> entries;
  for (const Ref<Selectable>& ref : selectables_) {
    Selectable* s = ref.Get();
    if (!s || s->IsDestroyed() || !s->IsActiveAndEnabled() || !s->IsInteractable()) continue;
    if (!Under(s->GetTransform(), scope_.root)) continue;
    const auto* rect = s->GetGameObject()->GetComponent<RectTransform>();
    const Rect r = rect ? rect->GetScreenRect() : Rect{0, 0, 0, 0};
    if (rect && (r.width <= 0 || r.height <= 0)) continue;  // nothing a player could see
    entries.push_back({s, r});
  }
  auto centreY = [](const Entry& e) { return e.rect.y + e.rect.height * 0.5f; };
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return centreY(a) > centreY(b); });
  // Rows: each entry joins the row of the one before while their centres are close.
  std::vector<Selectable*> order;
  for (std::size_t start = 0; start < entries.size();) {
    std::size_t end = start + 1;
    while (end < entries.size() && centreY(entries[end - 1]) - centreY(entries[end]) <
                                       0.5f * std::min(entries[end - 1].rect.height, entries[end].rect.height))
      ++end;
    std::stable_sort(entries.begin() + long(start), entries.begin() + long(end),
                     [](const Entry& a, const Entry& b) { return a.rect.x < b.rect.x; });
    for (std::size_t i = start; i < end; ++i) order.push_back(entries[i].selectable);
    start = end;
  }
  return order;
}

void UISystem::MoveFocus(int step) {
  const std::vector<Selectable*> order = FocusOrder();
  if (order.empty()) {
    keyFocus_ = nullptr;
    return;
  }
  const auto it = std::find(order.begin(), order.end(), keyFocus_.Get());
  const long n = long(order.size());
  long next = 0;
  if (it == order.end()) next = step >= 0 ? 0 : n - 1;
  else next = (((it - order.begin()) + step) % n + n) % n;
  keyFocus_ = order[std::size_t(next)];
}

bool UISystem::SubmitFocus() {
  Selectable* s = keyFocus_.Get();
  if (!s || s->IsDestroyed() || !s->IsActiveAndEnabled() || !s->IsInteractable()) return false;
  GameObject* object = s->GetGameObject();
  // A click as the pointer would make it, so every click handler (buttons,
  // toggles, wired triggers) answers a key as it answers a tap.
  PointerEventData data;
  data.pointerId = PointerId::MOUSE_LEFT;
  data.button = InputButton::Left;
  if (const auto* rect = object->GetComponent<RectTransform>()) {
    const Rect r = rect->GetScreenRect();
    data.position = data.pressPosition = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
  data.pointerPress = data.pointerClick = data.rawPointerPress = object;
  data.eligibleForClick = true;
  data.clickCount = 1;
  ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(object, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  return true;
}

std::optional<Rect> UISystem::FocusRingRect() const {
  const KeyCursor* cursor = CursorOfWorld();
  Selectable* s = keyFocus_.Get();
  if (!cursor || !cursor->KeysInUse() || cursor->Mode() != NavigationMode::Focus) return std::nullopt;
  if (!s || s->IsDestroyed() || !s->IsActiveAndEnabled()) return std::nullopt;
  const auto* rect = s->GetGameObject()->GetComponent<RectTransform>();
  if (!rect) return std::nullopt;
  const float margin = RING_MARGIN * float(Screen::Height());
  const Rect r = rect->GetScreenRect();
  return Rect{r.x - margin, r.y - margin, r.width + 2 * margin, r.height + 2 * margin};
}

void UISystem::Navigate() {
  World* world = World::TryCurrent();
  InputSystem* input = world ? world->FindSystem<InputSystem>() : nullptr;
  if (!input) return;
  KeyCursor& cursor = input->Cursor();
  if (!cursor.KeysInUse()) {
    keysWereInUse_ = false;
    return;
  }
  const NavigationHandlers& handlers = Handlers();
  const FocusScope scope = handlers.scope ? handlers.scope() : FocusScope{};
  const bool changed = !scopeSeen_ || !(scope == scope_);
  const bool cameIntoUse = !keysWereInUse_;
  scope_ = scope;
  scopeSeen_ = keysWereInUse_ = true;
  bool placed = false;  // the focus was put on a menu's first widget in this frame
  if (changed || cameIntoUse) {
    // A menu takes the focus; a level takes the cursor back. Keys that chose
    // a mode in this very frame keep their choice.
    if (!cursor.ModeChosenThisFrame() && (changed || scope.menu))
      cursor.SetMode(scope.menu ? NavigationMode::Focus : NavigationMode::Pointer);
    const std::vector<Selectable*> order = FocusOrder();
    if (std::find(order.begin(), order.end(), keyFocus_.Get()) == order.end()) {
      // In a menu the first widget is where the focus starts (the Tab that
      // brought the keys into use lands there too); elsewhere a Tab starts it.
      keyFocus_ = scope.menu && !order.empty() ? order.front() : nullptr;
      placed = keyFocus_.Get() != nullptr;
    }
  }

  const NavigationKeys& keys = cursor.settings.keys;
  auto down = [&](const std::vector<KeyCode>& list) { return NavigationKeys::AnyDown(*input, list); };
  const bool shift = input->Key(KeyCode::LeftShift).held || input->Key(KeyCode::RightShift).held;
  if (!placed && down(keys.next)) MoveFocus(shift ? -1 : 1);
  if (!placed && down(keys.previous)) MoveFocus(-1);
  const bool focusPress = cursor.Mode() == NavigationMode::Focus && down(keys.press);
  if (down(keys.submit) || focusPress) SubmitFocus();
  if (down(keys.back) && handlers.back) handlers.back();
}

UiBatch UISystem::NavigationBatch() const {
  UiBatch batch;
  const float h = float(Screen::Height());
  batch.canvasSize = {float(Screen::Width()), h};
  if (std::optional<Rect> ring = FocusRingRect()) {
    const float thickness = std::max(3.0f, RING_THICKNESS * h);
    // The dark edge is a little wider than the band on both sides, so a thin
    // dark line runs along each side of the bright band.
    const float edge = thickness / 3.0f;
    Frame(batch, {ring->x + edge, ring->y + edge, ring->width - 2 * edge, ring->height - 2 * edge}, thickness + 2 * edge,
          RING_EDGE);
    Frame(batch, *ring, thickness, RING_BAND);
  }
  const KeyCursor* cursor = CursorOfWorld();
  if (cursor && cursor->Visible()) {
    const float r = std::max(4.0f, CURSOR_RADIUS * h);
    Disc(batch, cursor->Position(), r, RING_EDGE);
    Disc(batch, cursor->Position(), r * (cursor->IsPressing() ? 0.5f : 0.72f), {1.0f, 1.0f, 1.0f, 1.0f});
  }
  return batch;
}

}  // namespace engine
