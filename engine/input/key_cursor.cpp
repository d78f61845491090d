#include <algorithm>
#include <cmath>

#include "engine/input/input.h"

namespace engine {
namespace {

// Which way the keys of one axis push: -1, 0 or 1.
float AxisOf(const InputSystem& input, const KeyCursor& cursor, const std::vector<KeyCode>& minus,
             const std::vector<KeyCode>& plus) {
  auto held = [&](const std::vector<KeyCode>& keys) {
    return std::any_of(keys.begin(), keys.end(), [&](KeyCode k) { return input.Key(k).held && !cursor.IsBound(k); });
  };
  return float(held(plus) ? 1 : 0) - float(held(minus) ? 1 : 0);
}

}  // namespace

void NavigationKeys::Fields(RecordFields<NavigationKeys>& f) {
  f.Field("left", &NavigationKeys::left);
  f.Field("right", &NavigationKeys::right);
  f.Field("up", &NavigationKeys::up);
  f.Field("down", &NavigationKeys::down);
  f.Field("press", &NavigationKeys::press);
  f.Field("submit", &NavigationKeys::submit);
  f.Field("back", &NavigationKeys::back);
  f.Field("next", &NavigationKeys::next);
  f.Field("previous", &NavigationKeys::previous);
}

bool NavigationKeys::AnyDown(const InputSystem& input, const std::vector<KeyCode>& keys) {
  return std::any_of(keys.begin(), keys.end(), [&](KeyCode k) { return input.Key(k).down; });
}

bool NavigationKeys::AnyHeld(const InputSystem& input, const std::vector<KeyCode>& keys) {
  return std::any_of(keys.begin(), keys.end(), [&](KeyCode k) { return input.Key(k).held; });
}

void CursorSettings::Fields(RecordFields<CursorSettings>& f) {
  f.Field("startSpeed", &CursorSettings::startSpeed);
  f.Field("maxSpeed", &CursorSettings::maxSpeed);
  f.Field("accelerationSeconds", &CursorSettings::accelerationSeconds);
  f.Field("deadZone", &CursorSettings::deadZone);
  f.Field("keys", &CursorSettings::keys);
}

bool KeyCursor::IsBound(KeyCode key) const {
  return std::any_of(bindings_.begin(), bindings_.end(), [key](const DirectBinding& b) { return b.key == key; });
}

float KeyCursor::SpeedAfter(float heldSeconds) const {
  const float t = settings.accelerationSeconds > 0 ? std::min(heldSeconds / settings.accelerationSeconds, 1.0f) : 1.0f;
  return settings.startSpeed + (settings.maxSpeed - settings.startSpeed) * t;
}

bool InputSystem::ApplyCursorEvent(RawEvent::Kind kind, Vector2 position) {
  applyingCursor_ = true;
  const bool applied = ApplyEvent({kind, PointerId::MOUSE_LEFT, position, KeyCode::None, kind == RawEvent::Kind::Down, {}});
  applyingCursor_ = false;
  return applied;
}

void InputSystem::StepCursor(float dt) {
  KeyCursor& c = cursor_;
  c.modeChosen_ = false;
  const Vector2 view{float(Screen::Width()), float(Screen::Height())};
  if (!c.keysInUse_) {
    // The mouse took over: a press the cursor held is the mouse's business now.
    c.pressing_ = false;
    c.heldX_ = c.heldY_ = 0;
    if (mousePresent_) {
      c.position_ = mousePosition_;
      c.placed_ = true;
    }
    return;
  }
  if (!c.placed_) {
    c.position_ = mousePresent_ ? mousePosition_ : view * 0.5f;
    c.placed_ = true;
  }

  const NavigationKeys& keys = c.settings.keys;
  if (NavigationKeys::AnyDown(*this, keys.next) || NavigationKeys::AnyDown(*this, keys.previous)) {
    c.mode_ = NavigationMode::Focus;
    c.modeChosen_ = true;
  }
  const Vector2 stick = sticks_[static_cast<int>(Stick::Left)];
  const float deflection = glm::length(stick);
  const bool stickMoves = deflection > c.settings.deadZone;
  const float ax = AxisOf(*this, c, keys.left, keys.right);
  const float ay = AxisOf(*this, c, keys.down, keys.up);
  if (ax != 0 || ay != 0 || stickMoves) {
    c.mode_ = NavigationMode::Pointer;
    c.modeChosen_ = true;
  }

  // Keys: per axis, faster the longer that axis's keys are held the same
  // way; turning round starts slow again. The hold time carries the way it
  // was held as its sign.
  auto hold = [dt](float held, float axis) {
    if (axis == 0) return 0.0f;
    const float same = held * axis > 0 ? std::abs(held) : 0.0f;
    return (same + dt) * axis;
  };
  c.heldX_ = hold(c.heldX_, ax);
  c.heldY_ = hold(c.heldY_, ay);
  // Shift (or the pad's X) held steers finely, for slow careful drags.
  const float fine = Key(KeyCode::LeftShift).held || Key(KeyCode::RightShift).held || Key(KeyCode::PadX).held
                         ? KeyCursor::FINE_FACTOR
                         : 1.0f;
  Vector2 velocity{ax * c.SpeedAfter(std::abs(c.heldX_)) * fine, ay * c.SpeedAfter(std::abs(c.heldY_)) * fine};
  // The stick: in proportion to the deflection past the dead zone, up to full speed.
  if (stickMoves) {
    const float past = std::min((deflection - c.settings.deadZone) / (1.0f - c.settings.deadZone), 1.0f);
    velocity += stick / deflection * (past * c.settings.maxSpeed);
  }
  Vector2 next = c.position_ + velocity * (view.y * dt);

  // A direct binding going down puts the pointer at its place and presses there.
  bool bindingHeld = false;
  for (const DirectBinding& b : c.bindings_) {
    if (Key(b.key).down) next = b.at * view;
    bindingHeld = bindingHeld || Key(b.key).held;
  }
  next = {std::clamp(next.x, 0.0f, view.x), std::clamp(next.y, 0.0f, view.y)};
  if (next != c.position_ || !mousePresent_) {  // the first use makes the pointer appear
    if (ApplyCursorEvent(RawEvent::Kind::Move, next)) c.position_ = next;
  }

  const bool buttonHeld = c.mode_ == NavigationMode::Pointer && NavigationKeys::AnyHeld(*this, keys.press);
  const bool want = buttonHeld || bindingHeld;
  const PointerState* left = FindState(PointerId::MOUSE_LEFT);
  const bool down = left && left->held;
  if (want && !c.pressing_ && !down) {
    // Level-triggered: a press that must wait for the next frame is tried again then.
    if (ApplyCursorEvent(RawEvent::Kind::Down, c.position_)) c.pressing_ = true;
  } else if (!want && c.pressing_) {
    if (ApplyCursorEvent(RawEvent::Kind::Up, c.position_)) c.pressing_ = false;
  }
}

}  // namespace engine
