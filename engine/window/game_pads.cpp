/*
 * Tracks the connected game pads and turns SDL controller events into key and stick input. Each
 * pad remembers its held keys and last stick values; Handle compares an event with that memory and
 * passes on only changes. The same memory lets Release undo whatever a pad was still pressing when
 * it goes away. A pad enters the list with its added event, and button or axis events from an id
 * not in the list are swallowed.
 */
#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/window/window.h"
#include "platform/log/log.h"

namespace engine {
namespace {

KeyCode PadKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::PadA;
    case SDL_CONTROLLER_BUTTON_B: return KeyCode::PadB;
    case SDL_CONTROLLER_BUTTON_X: return KeyCode::PadX;
    case SDL_CONTROLLER_BUTTON_Y: return KeyCode::PadY;
    case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::PadBack;
    case SDL_CONTROLLER_BUTTON_START: return KeyCode::PadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::PadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::PadRight;
    default: return KeyCode::None;  // the guide and paddle buttons are not the game's
  }
}

// The raw range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it back to
// -1.
float AxisValue(Sint16 raw) { return std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

// Passes no input system, so the controllers are closed without injecting key releases.
GamePads::~GamePads() { CloseAll(nullptr); }

// The result points into pads_, so it must not be kept across an add or a removal.
GamePads::Pad* GamePads::Find(SDL_JoystickID id) {
  for (Pad& pad : pads_)
    if (pad.id == id) return &pad;
  return nullptr;
}

// Lets go of everything the pad holds, then closes it. The entry stays in pads_ with a null
// controller; the caller has to erase it.
void GamePads::Release(Pad& pad, InputSystem* input) {
  if (input) {
    for (KeyCode key : pad.held) input->InjectKey(key, false);
    // Only a stick that is off centre needs a reset to zero.
    for (int s = 0; s < 2; ++s)
      if (pad.sticks[s] != Vector2(0, 0)) input->InjectStick(static_cast<Stick>(s), {0, 0});
  }
  pad.held.clear();
  if (pad.controller) SDL_GameControllerClose(pad.controller);
  pad.controller = nullptr;
}

void GamePads::CloseAll(InputSystem* input) {
  for (Pad& pad : pads_) Release(pad, input);
  pads_.clear();
}

// Returns true for every event type it knows, even when the event changes nothing, and false for
// the rest, so the caller can offer those elsewhere.
bool GamePads::Handle(const SDL_Event& event, InputSystem& input) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is a device index here; every later event names the instance id.
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (!controller) {
        platform::log::Warning("Window: cannot open game pad " + std::to_string(event.cdevice.which) + ": " +
                               SDL_GetError() + "; it is ignored");
        return true;
      }
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (Find(id)) {  // announced twice (present at start and seen again)
        // SDL counts opens of one device, so this close undoes only the open above and the listed
        // pad keeps working.
        SDL_GameControllerClose(controller);
        return true;
      }
      const char* name = SDL_GameControllerName(controller);
      platform::log::Info(std::string("Window: game pad connected: ") + (name ? name : "unnamed"));
      pads_.push_back({id, controller, {}, {}});
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      Pad* pad = Find(event.cdevice.which);
      if (!pad) return true;
      platform::log::Info("Window: game pad disconnected");
      // Release has to come first: it sends the key releases, and the null controller it leaves is
      // what the erase below looks for.
      Release(*pad, &input);
      std::erase_if(pads_, [](const Pad& p) { return p.controller == nullptr; });
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* pad = Find(event.cbutton.which);
      const KeyCode key = PadKey(event.cbutton.button);
      if (!pad || key == KeyCode::None) return true;
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      const bool wasHeld = std::find(pad->held.begin(), pad->held.end(), key) != pad->held.end();
      // Drops a press of a key already held and a release of one that is not, so presses and
      // releases from one pad alternate.
      if (down == wasHeld) return true;
      if (down) pad->held.push_back(key);
      else std::erase(pad->held, key);
      input.InjectKey(key, down);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = Find(event.caxis.which);
      if (!pad) return true;
      const Uint8 axis = event.caxis.axis;
      int stick = -1;
      if (axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY) stick = 0;
      if (axis == SDL_CONTROLLER_AXIS_RIGHTX || axis == SDL_CONTROLLER_AXIS_RIGHTY) stick = 1;
      if (stick < 0) return true;  // the triggers are not the game's
      // An event carries one axis, so the other coordinate comes from the last known value: with
      // the stick at (0.5, 0), a Y event of -32767 gives (0.5, 1).
      Vector2 value = pad->sticks[stick];
      if (axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_RIGHTX) value.x = AxisValue(event.caxis.value);
      else value.y = -AxisValue(event.caxis.value);  // SDL's y points down
      if (value == pad->sticks[stick]) return true;
      pad->sticks[stick] = value;
      input.InjectStick(static_cast<Stick>(stick), value);
      return true;
    }
    default: return false;
  }
}

}  // namespace engine
