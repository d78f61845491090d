/*
 * Fits canvases to the screen and decides which canvas sets the drawing order. The topmost canvas
 * governs a hierarchy: its scaler, or else its own factor, gives the scale, and screen size
 * divided by that scale gives the size in canvas units. PlaceRoot writes the result to the root's
 * transform and rectangle. SafeArea works separately, setting its anchors so that its rectangle
 * follows the screen's safe area inside its parent. Canvases join the UISystem when enabled and
 * leave it when disabled.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ui/ui_internal.h"

namespace engine {
namespace {

constexpr std::array<std::pair<CanvasScaleMode, const char*>, 2> SCALE_MODES{{
    {CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
    {CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"},
}};
constexpr std::array<std::pair<ScreenMatchMode, const char*>, 3> MATCH_MODES{{
    {ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
    {ScreenMatchMode::Expand, "Expand"},
    {ScreenMatchMode::Shrink, "Shrink"},
}};

Vector2 ScreenSize() { return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}; }

// Compares each component with a fixed tolerance, so rounding noise does not make PlaceRoot write
// to the transform.
bool Near(Vector3 a, Vector3 b) { return glm::all(glm::lessThanEqual(glm::abs(a - b), Vector3(1e-4f))); }

}  // namespace

// The tables have static storage, so the returned spans stay valid; the unnamed parameter only
// selects the overload.
std::span<const std::pair<CanvasScaleMode, const char*>> EnumNames(CanvasScaleMode) { return SCALE_MODES; }
std::span<const std::pair<ScreenMatchMode, const char*>> EnumNames(ScreenMatchMode) { return MATCH_MODES; }

namespace ui_detail {

Rect RootRect(const Canvas& root) {
  const Vector2 size = root.GetSize();
  return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

Canvas* SortingCanvasOf(const GameObject& object) {
  // Holds the last canvas met on the way up, which ends as the topmost one. It is the answer when
  // no enabled canvas overrides sorting, and stays null when there is no canvas at all.
  Canvas* root = nullptr;
  for (const Transform* t = object.GetTransform(); t; t = t->GetParent()) {
    Canvas* canvas = t->GetGameObject()->GetComponent<Canvas>();
    if (!canvas) continue;
    if (canvas->overrideSorting && canvas->IsEnabled()) return canvas;  // the nearest one decides
    root = canvas;
  }
  return root;
}

}  // namespace ui_detail

// ---- CanvasScaler ------------------------------------------------------------

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
  if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  // The negated comparisons also turn away NaN, so neither the divisions nor the logarithms below
  // see a zero or negative size.
  if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1.0f;
  const float byWidth = screen.x / referenceResolution.x;
  const float byHeight = screen.y / referenceResolution.y;
  // For a reference of 800x600 on a 1600x900 screen the ratios are 2 and 1.5. Expand takes 1.5, so
  // the whole reference fits; Shrink takes 2, leaving a canvas of 800x450; an even match gives
  // about 1.73.
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(byWidth, byHeight);
    case ScreenMatchMode::Shrink: return std::max(byWidth, byHeight);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  // Blended in log space, so halfway between a 2x and a 0.5x ratio is 1x.
  const float match = math::Clamp01(matchWidthOrHeight);
  return std::exp2(math::Lerp(std::log2(byWidth), std::log2(byHeight), match));
}

// ---- Canvas ----------------------------------------------------------------

bool Canvas::IsRootCanvas() const {
  const Transform* parent = GetTransform()->GetParent();
  return !parent || parent->GetGameObject()->GetComponentInParent<Canvas>() == nullptr;
}

Canvas* Canvas::GetRootCanvas() const {
  const Canvas* root = this;
  // No early exit: each canvas found replaces the last, so the topmost wins, enabled or not.
  // Without one above, the canvas is its own root.
  for (const Transform* t = GetTransform()->GetParent(); t; t = t->GetParent())
    if (Canvas* c = t->GetGameObject()->GetComponent<Canvas>()) root = c;
  return const_cast<Canvas*>(root);
}

float Canvas::ScaleFactor() const {
  // Scale settings on a nested canvas are ignored, so the whole hierarchy shares one factor.
  const Canvas* root = GetRootCanvas();
  if (const auto* scaler = root->GetComponent<CanvasScaler>(); scaler && scaler->IsEnabled())
    return scaler->ComputeScaleFactor(ScreenSize());
  return root->scaleFactor > 0 ? root->scaleFactor : 1.0f;
}

Vector2 Canvas::GetSize() const { return ScreenSize() / ScaleFactor(); }

int Canvas::EffectiveSortingOrder() const {
  // A nested canvas that does not override sorting takes the order of the canvas it sorts under;
  // otherwise its own order counts.
  if (Canvas* sorting = ui_detail::SortingCanvasOf(*GetGameObject()); sorting && sorting != this)
    return sorting->sortingOrder;
  return sortingOrder;
}

void Canvas::Awake() {
  // PlaceRoot writes the canvas's extent into this component.
  if (!GetComponent<RectTransform>()) GetGameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() { UISystem::Current().Add(this); }

void Canvas::OnDisable() {
  renderOrder_ = -1;
  // Either lookup can come back null, and then there is no list to leave.
  if (World* world = World::TryCurrent())
    if (UISystem* ui = world->FindSystem<UISystem>()) ui->Remove(this);
}

void Canvas::ApplyRootTransform() { ui_detail::PlaceRoot(*this); }

namespace ui_detail {

Rect PlaceRoot(Canvas& root) {
  Transform* t = root.GetTransform();
  const float scale = root.ScaleFactor();
  const Vector2 screen = ScreenSize();
  const Vector3 centre(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
  // Position, rotation and scale are written only when they differ, so a canvas already in place
  // leaves its transform untouched.
  if (!Near(t->GetPosition(), centre)) t->SetPosition(centre);
  if (t->GetRotation() != Quaternion(1, 0, 0, 0)) t->SetRotation(Quaternion(1, 0, 0, 0));
  Vector3 parentScale(1.0f);
  if (const Transform* parent = t->GetParent()) parentScale = parent->GetLossyScale();
  Vector3 local(scale, scale, 1.0f);
  // Cancels the parent's scale so that the canvas ends up at the wanted world scale: 2 under a
  // parent of 4 needs a local 0.5. An axis with almost no parent scale is left undivided to avoid
  // a huge or infinite result.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(parentScale[i]) > 1e-6f) local[i] /= parentScale[i];
  if (!Near(t->GetLocalScale(), local)) t->SetLocalScale(local);

  // The rectangle's own fields say what the canvas covers, for code that reads them.
  const Vector2 size = screen / scale;  // GetSize(), without working out the scale again
  if (auto* rect = root.GetComponent<RectTransform>()) {
    // With the anchors at zero and the pivot in the middle, the position is half the size. A
    // 1600x900 screen at scale 2 gives a size of 800x450 at (400, 225).
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = size;
    rect->anchoredPosition = size * 0.5f;
  }
  return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

}  // namespace ui_detail

// ---- SafeArea ----------------------------------------------------------------

void SafeArea::OnEnable() { Apply(); }

void SafeArea::Update() {
  // The screen size is checked as well, because the anchors can change with it even if the safe
  // area stays the same.
  if (Screen::SafeArea() != applied_ || ScreenSize() != screen_) Apply();
}

void SafeArea::Apply() {
  auto* rect = GetComponent<RectTransform>();
  if (!rect) rect = GetGameObject()->AddComponent<RectTransform>();
  const Rect safe = Screen::SafeArea();
  applied_ = safe;
  screen_ = ScreenSize();

  // The parent's rectangle in view pixels; anchors are fractions of it.
  const Transform* parent = GetTransform()->GetParent();
  // Without a parent the fractions are taken of the whole screen.
  Rect area{0, 0, screen_.x, screen_.y};
  if (parent) {
    Vector2 corners[4];
    ui_detail::CornersOf(*parent, ChildAreaOf(parent), corners);
    area = ui_detail::BoundsOf(corners);
  }
  // An empty parent would mean dividing by zero, so the anchors keep their earlier values.
  if (!(area.width > 0) || !(area.height > 0)) return;
  // In a parent covering 1600x900 from the origin, a safe area 1400 wide and 900 high starting at
  // x = 100 gives anchors from (0.0625, 0) to (0.9375, 1).
  rect->anchorMin = {(safe.x - area.x) / area.width, (safe.y - area.y) / area.height};
  rect->anchorMax = {(safe.x + safe.width - area.x) / area.width, (safe.y + safe.height - area.y) / area.height};
  // With no extra size and no offset, the rectangle fills exactly the space between its anchors.
  rect->sizeDelta = {0, 0};
  rect->SetAnchoredPosition({0, 0});
}

DW_REGISTER_COMPONENT(Canvas, "Canvas") {
  t.Field("sortingOrder", &Canvas::sortingOrder);
  t.Field("overrideSorting", &Canvas::overrideSorting);
  t.Field("scaleFactor", &Canvas::scaleFactor);
}

DW_REGISTER_COMPONENT(CanvasScaler, "CanvasScaler") {
  t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
  t.Field("referenceResolution", &CanvasScaler::referenceResolution);
  t.Field("screenMatchMode", &CanvasScaler::screenMatchMode);
  t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  t.Field("scaleFactor", &CanvasScaler::scaleFactor);
}

// No fields are registered: the remembered safe area and screen size are taken afresh when the
// component is enabled.
DW_REGISTER_COMPONENT(SafeArea, "SafeArea") {}

DW_REGISTER_COMPONENT(CanvasGroup, "CanvasGroup") {
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

DW_REGISTER_COMPONENT(RectMask, "RectMask") {}

}  // namespace engine
