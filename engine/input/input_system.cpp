#include <algorithm>

#include "engine/input/input.h"
#include "platform/log/log.h"

namespace engine {
namespace {

bool IsValidKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a
// well-formed one (overlong forms, surrogates and values past U+10FFFF too).
size_t Utf8SequenceLength(const std::string& text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  uint32_t code = c & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr uint32_t MIN_FOR_LENGTH[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < MIN_FOR_LENGTH[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string ValidUtf8(const std::string& text, bool& dropped) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8SequenceLength(text, i);
    if (n == 0) {
      dropped = true;
      ++i;
      continue;
    }
    out.append(text, i, n);
    i += n;
  }
  return out;
}

}  // namespace

InputSystem& InputSystem::Current() { return World::Current().GetSystem<InputSystem>(); }

// ---- injection ---------------------------------------------------------------

void InputSystem::InjectPointerDown(int id, Vector2 position) {
  Inject({RawEvent::Kind::Down, id, position, KeyCode::None, true, {}});
}

void InputSystem::InjectPointerMove(int id, Vector2 position) {
  Inject({RawEvent::Kind::Move, id, position, KeyCode::None, false, {}});
}

void InputSystem::InjectPointerUp(int id, Vector2 position) {
  Inject({RawEvent::Kind::Up, id, position, KeyCode::None, false, {}});
}

void InputSystem::InjectPointerCancel(int id) {
  Inject({RawEvent::Kind::Cancel, id, {0, 0}, KeyCode::None, false, {}});
}

void InputSystem::InjectKey(KeyCode key, bool down) {
  if (!IsValidKey(key)) {
    platform::log::Warning("Input: key code " + std::to_string(static_cast<int>(key)) + " is not a key; ignored");
    return;
  }
  Inject({RawEvent::Kind::Key, 0, {0, 0}, key, down, {}});
}

void InputSystem::InjectStick(Stick stick, Vector2 value) {
  const int s = static_cast<int>(stick);
  if (s < 0 || s >= static_cast<int>(Stick::Count)) {
    platform::log::Warning("Input: stick " + std::to_string(s) + " is not a stick; ignored");
    return;
  }
  value = {std::clamp(value.x, -1.0f, 1.0f), std::clamp(value.y, -1.0f, 1.0f)};
  if (!(value.x == value.x) || !(value.y == value.y)) value = {0, 0};  // NaN from a broken driver
  Inject({RawEvent::Kind::Stick, s, value, KeyCode::None, false, {}});
}

void InputSystem::InjectText(const std::string& utf8) {
  bool dropped = false;
  std::string text = ValidUtf8(utf8, dropped);
  if (dropped) platform::log::Warning("Input: typed text was not valid UTF-8; dropped the broken bytes");
  if (!text.empty()) Inject({RawEvent::Kind::Text, 0, {0, 0}, KeyCode::None, false, std::move(text)});
}

void InputSystem::Inject(RawEvent event) {
  if (hook_ && !hook_(event)) return;
  queue_.push_back(std::move(event));
}

// ---- the frame -------------------------------------------------------------

InputSystem::PointerState* InputSystem::FindState(int id) {
  for (PointerState& s : states_)
    if (s.id == id) return &s;
  return nullptr;
}

// Applies one event; false when it would be this frame's second change of
// the same pointer or key, which must wait for the next frame.
bool InputSystem::ApplyEvent(const RawEvent& e) {
  using Kind = RawEvent::Kind;
  if (e.kind == Kind::Text) {
    text_ += e.text;
    return true;
  }
  if (e.kind == Kind::Stick) {
    if (e.id < 0 || e.id >= static_cast<int>(Stick::Count)) return true;
    sticks_[e.id] = e.position;
    if (glm::length(e.position) > cursor_.settings.deadZone) cursor_.keysInUse_ = true;
    return true;
  }
  if (e.kind == Kind::Key) {
    int k = static_cast<int>(e.key);
    Button& b = keys_[k];
    if (b.held == e.down) return true;  // repeats and stray releases change nothing
    if (keyChanged_[k]) return false;
    keyChanged_[k] = true;
    cursor_.keysInUse_ = true;
    b.held = e.down;
    (e.down ? b.down : b.up) = true;
    // Editing keys take their place among the typed characters, so a text
    // field replays "ab<backspace>c" in order.
    if (e.down && e.key == KeyCode::Backspace) text_ += '\b';
    if (e.down && e.key == KeyCode::Return) text_ += '\n';
    return true;
  }

  bool mouse = PointerId::IsMouse(e.id);
  if (!mouse && e.id < 0) {
    platform::log::Warning("Input: pointer id " + std::to_string(e.id) +
                           " is neither a mouse button (-1 to -3) nor a touch (0 and up); ignored");
    return true;
  }
  PointerState* s = FindState(e.id);
  bool press = e.kind == Kind::Down && !(s && s->held);
  // A mouse or touch user: the cursor hides, and a mouse puts it where it is.
  if (!applyingCursor_) cursor_.keysInUse_ = false;
  bool release = (e.kind == Kind::Up || e.kind == Kind::Cancel) && s && s->held;
  if ((press || release) && s && s->changed) return false;
  if (mouse && e.kind != Kind::Cancel) {
    if (!mousePresent_) mousePrevious_ = e.position;  // a mouse that just appeared has not moved
    mousePosition_ = e.position;
    mousePresent_ = true;
  }
  if (press) {
    if (!s) {
      states_.push_back({});
      s = &states_.back();
      s->id = e.id;
      s->previous = e.position;
    }
    s->position = e.position;
    s->held = s->pressed = s->changed = true;
  } else if (release) {
    if (e.kind == Kind::Up) s->position = e.position;
    s->held = false;
    s->released = s->changed = true;
    s->canceled = e.kind == Kind::Cancel;
  } else if (e.kind != Kind::Cancel && s && s->held) {
    s->position = e.position;  // a move, or a press of a pointer already down
  }
  return true;
}

void InputSystem::BeginFrame() {
  // Pointers released last frame are gone; the rest start the frame unchanged.
  std::erase_if(states_, [](const PointerState& s) { return !s.held; });
  for (PointerState& s : states_) {
    s.previous = s.position;
    s.pressed = s.released = s.canceled = s.changed = false;
  }
  mousePrevious_ = mousePosition_;
  for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) {
    keys_[k].down = keys_[k].up = false;
    keyChanged_[k] = false;
  }
  text_.clear();

  std::vector<RawEvent> pending;
  pending.swap(queue_);
  std::vector<RawEvent> carried;
  std::vector<int> blockedPointers;
  bool keyboardBlocked = false;  // keys and text keep their order together
  for (RawEvent& e : pending) {
    // Pad sticks keep their order with the keys (their numbers are no pointer ids).
    bool keyboard = e.kind == RawEvent::Kind::Key || e.kind == RawEvent::Kind::Text || e.kind == RawEvent::Kind::Stick;
    bool blocked = keyboard ? keyboardBlocked
                            : std::find(blockedPointers.begin(), blockedPointers.end(), e.id) != blockedPointers.end();
    if (!blocked && ApplyEvent(e)) continue;
    if (keyboard) keyboardBlocked = true;
    else blockedPointers.push_back(e.id);
    carried.push_back(std::move(e));
  }
  // Events injected while this frame runs come after the carried ones.
  queue_.insert(queue_.begin(), std::make_move_iterator(carried.begin()), std::make_move_iterator(carried.end()));

  StepCursor(Time::UnscaledDeltaTime());
  BuildFrame();
  events_.Process(frames_);
}

void InputSystem::BuildFrame() {
  frames_.clear();
  touches_.clear();
  if (mousePresent_) {
    for (int id : {PointerId::MOUSE_LEFT, PointerId::MOUSE_RIGHT, PointerId::MOUSE_MIDDLE}) {
      const PointerState* s = FindState(id);
      // The left button's pointer also hovers; the others exist while used.
      if (!s && id != PointerId::MOUSE_LEFT) continue;
      PointerFrame f;
      f.id = id;
      f.position = mousePosition_;
      f.delta = mousePosition_ - mousePrevious_;
      if (s) {
        f.pressed = s->pressed;
        f.released = s->released;
        f.canceled = s->canceled;
        f.held = s->held;
      }
      frames_.push_back(f);
    }
  }
  for (const PointerState& s : states_) {
    if (s.id < 0) continue;
    Vector2 delta = s.pressed ? Vector2(0, 0) : s.position - s.previous;
    frames_.push_back({s.id, s.position, delta, s.pressed, s.released, s.canceled, s.held});
    Touch t;
    t.fingerId = s.id;
    t.position = s.position;
    t.deltaPosition = delta;
    t.phase = s.canceled   ? TouchPhase::Canceled
              : s.released ? TouchPhase::Ended
              : s.pressed  ? TouchPhase::Began
              : (delta.x != 0 || delta.y != 0) ? TouchPhase::Moved
                                               : TouchPhase::Stationary;
    touches_.push_back(t);
  }
}

// ---- state ---------------------------------------------------------------

namespace {
// Whether a pointer was down at the end of the previous frame.
template <class S>
bool WasHeld(const S& s) {
  return s.released || (s.held && !s.pressed);
}
}  // namespace

InputSystem::Button InputSystem::PrimaryButton() const {
  bool now = false, before = false;
  for (const PointerState& s : states_) {
    if (s.id != PointerId::MOUSE_LEFT && s.id != 0) continue;
    now = now || s.held;
    before = before || WasHeld(s);
  }
  return {now, now && !before, before && !now};
}

InputSystem::Button InputSystem::MouseButton(int id) const {
  for (const PointerState& s : states_)
    if (s.id == id) return {s.held, s.pressed, s.released};
  return {};
}

Vector2 InputSystem::StickValue(Stick stick) const {
  const int s = static_cast<int>(stick);
  return s >= 0 && s < static_cast<int>(Stick::Count) ? sticks_[s] : Vector2(0, 0);
}

const InputSystem::Button& InputSystem::Key(KeyCode key) const {
  static const Button NONE{};
  return IsValidKey(key) ? keys_[static_cast<int>(key)] : NONE;
}

}  // namespace engine
