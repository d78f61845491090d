/*
 * Moves a content rectangle inside a view by dragging, with inertia and a choice of what happens
 * past the ends. UpdateBounds measures both rectangles in the view's space and stores them in
 * viewBounds_ and contentBounds_. CalculateOffset works from those stored bounds, so they must
 * match the content's current position when it is called. The drag handlers place the content
 * directly, while LateUpdate runs the spring and inertia, measures the drag velocity and raises
 * onValueChanged.
 */
#include <array>
#include <cmath>
#include <limits>

#include "engine/ui/ui_internal.h"

namespace engine {
namespace {

constexpr std::array<std::pair<ScrollMovementType, const char*>, 3> MOVEMENT_TYPES{{
    {ScrollMovementType::Unrestricted, "Unrestricted"},
    {ScrollMovementType::Elastic, "Elastic"},
    {ScrollMovementType::Clamped, "Clamped"},
}};

// How far content pulled `overStretching` past an end really moves: less and
// less the further it is pulled, never more than the view's size.
float RubberDelta(float overStretching, float viewSize) {
  // Written as a negated test so that a NaN size is caught along with zero and negative ones
  // before the division.
  if (!(viewSize > 0)) return 0.0f;
  // A pull of 100 in a view of 200 gives (1 - 1 / 1.275) * 200, about 43.
  const float pulled = (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize;
  return overStretching < 0 ? -pulled : pulled;
}

// A critically damped spring toward target (the usual game-engine smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x) and stays between 0 and 1 for any positive step, so a long frame cannot
  // make the spring blow up.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  if ((target - current > 0.0f) == (output > target)) {  // overshot
    output = target;
    velocity = 0.0f;
  }
  return output;
}

}  // namespace

std::span<const std::pair<ScrollMovementType, const char*>> EnumNames(ScrollMovementType) { return MOVEMENT_TYPES; }

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

void ScrollRect::UpdateBounds() const {
  RectTransform* view = View();
  RectTransform* c = content.Get();
  if (!view) return;
  const Rect vr = view->GetRect();
  viewBounds_ = {{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
  if (!c) {
    contentBounds_ = viewBounds_;
    return;
  }
  // GetRect may move the Transform, so both rectangles are fetched before any matrix is read
  // below.
  const Rect cr = c->GetRect();
  Vector2 corners[4];
  ui_detail::CornersOf(*c->GetTransform(), cr, corners);
  const ui_detail::Affine2 toView = ui_detail::Affine2::Of(*view->GetTransform());
  Vector2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Vector2& corner : corners) {
    Vector2 local;
    // A view flattened to no area has no usable local space. Reporting the content as view-sized
    // makes every offset zero.
    if (!toView.Invert(corner, local)) {
      contentBounds_ = viewBounds_;
      return;
    }
    lo = glm::min(lo, local);
    hi = glm::max(hi, local);
  }
  // Content smaller than the view counts as view-sized, placed by its pivot.
  Vector2 size = hi - lo, centre = (lo + hi) * 0.5f;
  const Vector2 excess = viewBounds_.Size() - size;
  for (int a = 0; a < 2; ++a)
    if (excess[a] > 0) {
      // With a view of 200 and content from 0 to 100 whose pivot is 0, the centre moves from 50 to
      // 100. The padded bounds become 0 to 200, so the content rests against its pivot side.
      centre[a] -= excess[a] * (c->pivot[a] - 0.5f);
      size[a] = viewBounds_.Size()[a];
    }
  contentBounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// Returns the correction that brings the content back to the view's edge after a move by delta, or
// zero where no gap opens. With a view of 0 to 200 and content of 0 to 500, a delta of 30 leaves a
// gap of 30 at the low end and yields -30. The small tolerance keeps rounding noise from counting
// as a gap.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset{0, 0};
  if (movementType == ScrollMovementType::Unrestricted) return offset;
  const Vector2 lo = contentBounds_.min + delta, hi = contentBounds_.max + delta;
  if (horizontal) {
    const float minOffset = viewBounds_.min.x - lo.x, maxOffset = viewBounds_.max.x - hi.x;
    if (minOffset < -0.001f) offset.x = minOffset;
    else if (maxOffset > 0.001f) offset.x = maxOffset;
  }
  if (vertical) {
    const float minOffset = viewBounds_.min.y - lo.y, maxOffset = viewBounds_.max.y - hi.y;
    if (maxOffset > 0.001f) offset.y = maxOffset;
    else if (minOffset < -0.001f) offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vector2 position) {
  RectTransform* c = content.Get();
  if (!c) return;
  // A locked axis keeps its present position, whatever the caller computed for it.
  if (!horizontal) position.x = c->anchoredPosition.x;
  if (!vertical) position.y = c->anchoredPosition.y;
  if (position != c->anchoredPosition) {
    c->SetAnchoredPosition(position);
    UpdateBounds();
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
  if (eventData.button == InputButton::Left) velocity_ = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  RectTransform* view = View();
  if (eventData.button != InputButton::Left || !IsActiveAndEnabled() || !content || !view) return;
  UpdateBounds();
  if (!view->ScreenPointToLocal(eventData.position, pointerStart_)) return;
  // Every later drag event is measured from this pair of starting points, not from the previous
  // event, so rounding errors do not add up.
  contentStart_ = content->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  RectTransform* view = View();
  if (!dragging_ || eventData.button != InputButton::Left || !content || !view) return;
  Vector2 local;
  if (!view->ScreenPointToLocal(eventData.position, local)) return;
  UpdateBounds();
  Vector2 position = contentStart_ + (local - pointerStart_);
  // contentBounds_ describes the content where it is now, so the wanted position is passed as a
  // difference from that.
  const Vector2 offset = CalculateOffset(position - content->anchoredPosition);
  position += offset;
  if (movementType == ScrollMovementType::Elastic) {
    // Past an end the content follows the finger less and less.
    if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.Size().x);
    // The offset has already put the content at the end; this gives part of the pull back. An
    // offset of -100 in a view of 200 leaves it about 43 past the end.
    if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.Size().y);
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (eventData.button == InputButton::Left) dragging_ = false;
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {0, 0};
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c || !View()) return;
  UpdateBounds();
  const float dt = Time::UnscaledDeltaTime();
  const Vector2 offset = CalculateOffset({0, 0});
  const bool axes[2] = {horizontal, vertical};

  if (!dragging_ && dt > 0 && (offset != Vector2(0, 0) || velocity_ != Vector2(0, 0))) {
    Vector2 position = c->anchoredPosition;
    for (int a = 0; a < 2; ++a) {
      if (!axes[a]) {
        velocity_[a] = 0;
        continue;
      }
      if (movementType == ScrollMovementType::Elastic && offset[a] != 0) {
        float speed = velocity_[a];
        position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, dt);
        // Speeds under one unit per second are cut to zero, otherwise the motion would fade
        // without ever stopping.
        velocity_[a] = std::fabs(speed) < 1.0f ? 0.0f : speed;
      } else if (inertia) {
        // decelerationRate is the share of velocity left after one second, whatever the frame
        // rate: at 0.5, a velocity of 800 becomes 400.
        velocity_[a] *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity_[a]) < 1.0f) velocity_[a] = 0;
        position[a] += velocity_[a] * dt;
      } else {
        velocity_[a] = 0;
      }
    }
    if (movementType == ScrollMovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition);
    SetContentPosition(position);
  }

  if (dragging_ && inertia && dt > 0) {
    const Vector2 measured = (c->anchoredPosition - previousPosition_) / dt;
    // Blending smooths out jittery pointer input: a frame of 0.02 s takes over 20% of the new
    // measurement. Holding the pointer still lets the velocity die down before release.
    velocity_ = glm::mix(velocity_, measured, std::min(1.0f, dt * 10.0f));
  }
  // Comparing with the last frame also catches moves made by other code. The first frame has
  // nothing to compare with and raises no event.
  if (hasPrevious_ && c->anchoredPosition != previousPosition_) onValueChanged.Invoke(Value(GetNormalizedPosition()));
  previousPosition_ = c->anchoredPosition;
  hasPrevious_ = true;
}

Vector2 ScrollRect::GetNormalizedPosition() const {
  UpdateBounds();
  Vector2 out{0, 0};
  for (int a = 0; a < 2; ++a) {
    const float hidden = contentBounds_.Size()[a] - viewBounds_.Size()[a];
    // With nothing to scroll the answer is one of the two ends, which also avoids dividing by a
    // hidden size near zero.
    if (hidden <= 1e-4f) out[a] = viewBounds_.min[a] > contentBounds_.min[a] + 1e-4f ? 1.0f : 0.0f;
    else out[a] = (viewBounds_.min[a] - contentBounds_.min[a]) / hidden;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  RectTransform* c = content.Get();
  if (!c || (axis != 0 && axis != 1)) return;
  UpdateBounds();
  const float hidden = contentBounds_.Size()[axis] - viewBounds_.Size()[axis];
  // Reverses GetNormalizedPosition: 0 lines up the minimum edges and 1 the maximum edges. With a
  // view of 0 to 200 and content 500 long, 0.25 puts the content's minimum at -75.
  const float wantedMin = viewBounds_.min[axis] - value * hidden;
  Vector2 position = c->anchoredPosition;
  position[axis] += wantedMin - contentBounds_.min[axis];
  // Tiny differences are ignored, so writing back a value that was just read does not kill the
  // velocity.
  if (std::fabs(position[axis] - c->anchoredPosition[axis]) > 0.01f) {
    c->SetAnchoredPosition(position);
    velocity_[axis] = 0;
    UpdateBounds();
  }
}

DW_REGISTER_COMPONENT(ScrollRect, "ScrollRect") {
  t.Field("content", &ScrollRect::content);
  t.Field("viewport", &ScrollRect::viewport);
  t.Field("horizontal", &ScrollRect::horizontal);
  t.Field("vertical", &ScrollRect::vertical);
  t.Field("movementType", &ScrollRect::movementType);
  t.Field("elasticity", &ScrollRect::elasticity);
  t.Field("inertia", &ScrollRect::inertia);
  t.Field("decelerationRate", &ScrollRect::decelerationRate);
  t.Field("onValueChanged", &ScrollRect::onValueChanged);
}

}  // namespace engine
