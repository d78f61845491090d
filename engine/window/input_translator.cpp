/*
 * Translates SDL mouse, finger, key and text events into calls on the input system, with positions
 * converted from window to view coordinates. Two pieces of state last between calls: touches_ maps
 * SDL's finger ids to small pointer ids, and droppedButtons_ marks mouse buttons whose press fell
 * outside the view. Both make a gesture count as a whole, so a press that was dropped does not
 * produce a release later.
 */
#include <algorithm>

#include "engine/input/input.h"
#include "engine/window/window.h"

namespace engine {
namespace {

// The range cases rely on KeyCode listing its letters, digits and function keys consecutively, as
// SDL does: SDLK_c becomes KeyCode::A + 2. Reordering those enumerators would break the mapping.
KeyCode ToKeyCode(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    default: return KeyCode::None;
  }
}

int MousePointerId(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return PointerId::MOUSE_LEFT;
    case SDL_BUTTON_RIGHT: return PointerId::MOUSE_RIGHT;
    case SDL_BUTTON_MIDDLE: return PointerId::MOUSE_MIDDLE;
    default: return 0;  // side buttons are not pointers of the game
  }
}

Vector2 ToView(const WindowGeometry& g, float windowX, float windowY) {
  return gfx::WindowToView({windowX, windowY}, g.windowSize, g.drawableSize, g.view);
}

}  // namespace

// Returns the finger's id, or -1 if it is unknown and `claim` is false. A new finger takes the
// lowest free id: with 0 and 1 down, lifting the first frees 0, and the next finger gets 0 while
// the other keeps 1.
int InputTranslator::TouchId(SDL_FingerID finger, bool claim) {
  for (const auto& [known, id] : touches_)
    if (known == finger) return id;
  if (!claim) return -1;
  int id = 0;
  while (std::any_of(touches_.begin(), touches_.end(), [id](const auto& t) { return t.second == id; })) ++id;
  touches_.emplace_back(finger, id);
  return id;
}

bool InputTranslator::Translate(const SDL_Event& event, const WindowGeometry& geometry, InputSystem& input) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& button = event.button;
      // SDL also reports touches as mouse events; the finger cases below handle those.
      if (button.which == SDL_TOUCH_MOUSEID) return true;
      const int id = MousePointerId(button.button);
      if (id == 0) return true;
      const Vector2 at = ToView(geometry, float(button.x), float(button.y));
      // One bit per button. The id is negated for the shift, so mouse ids must be small negative
      // numbers; an id of -1 would use bit value 2. Touch ids count up from 0 and so stay apart
      // from them.
      const unsigned bit = 1u << unsigned(-id);
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (!gfx::ViewContains(geometry.view, at)) {
          droppedButtons_ |= bit;
          return true;
        }
        droppedButtons_ &= ~bit;
        // Once a press was accepted, its release is passed on wherever it happens, so a drag that
        // ends outside the view still ends.
        input.InjectPointerDown(id, at);
      } else if (droppedButtons_ & bit) {
        droppedButtons_ &= ~bit;
      } else {
        input.InjectPointerUp(id, at);
      }
      return true;
    }
    // Moves are reported under the left button's id whichever buttons are down, and also outside
    // the view.
    case SDL_MOUSEMOTION:
      // Touches arrive as finger events; SDL's mouse copies of them are dropped.
      if (event.motion.which != SDL_TOUCH_MOUSEID)
        input.InjectPointerMove(PointerId::MOUSE_LEFT, ToView(geometry, float(event.motion.x), float(event.motion.y)));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& finger = event.tfinger;
      // Finger points are 0..1 over the window.
      const Vector2 at =
          ToView(geometry, finger.x * float(geometry.windowSize.x), finger.y * float(geometry.windowSize.y));
      if (event.type == SDL_FINGERDOWN) {
        // Unclaimed, so the rest of this finger's gesture is dropped as well.
        if (gfx::ViewContains(geometry.view, at)) input.InjectPointerDown(TouchId(finger.fingerId, true), at);
        return true;
      }
      // Not claimed here: a finger whose press was outside the view has no entry, gets -1 and
      // stays ignored until it is lifted and pressed again.
      const int id = TouchId(finger.fingerId, false);
      if (id < 0) return true;  // a finger that went down before the window saw it
      if (event.type == SDL_FINGERMOTION) {
        input.InjectPointerMove(id, at);
        return true;
      }
      input.InjectPointerUp(id, at);
      // Frees the id for the next finger, after the release has been sent under it.
      std::erase_if(touches_, [&](const auto& t) { return t.first == finger.fingerId; });
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat) return true;  // a held key is one press
      const KeyCode key = ToKeyCode(event.key.keysym.sym);
      if (key != KeyCode::None) input.InjectKey(key, event.type == SDL_KEYDOWN);
      return true;
    }
    // Typed text arrives apart from key events, with keyboard layout and shift already applied, so
    // one keystroke can inject both a key and text.
    case SDL_TEXTINPUT: input.InjectText(event.text.text); return true;
    default: return false;
  }
}

}  // namespace engine
