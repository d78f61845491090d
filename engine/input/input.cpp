/*
 * Answers the static input queries by looking up the running world's input system on each call and
 * reading the state it holds for the frame. Nothing is cached here, so a change of world takes
 * effect at the next call. Without a world or an input system, every query gives a neutral value:
 * false, zero or empty text.
 */
#include "engine/input/input.h"
#include "platform/log/log.h"

namespace engine {
namespace {

// Reading input never creates the input system: without one nothing is pressed.
const InputSystem* Source() {
  World* world = World::TryCurrent();
  return world ? world->FindSystem<InputSystem>() : nullptr;
}

// Button numbers outside 0 to 2 read as a button that is neither held nor changing.
InputSystem::Button ButtonState(int button) {
  const InputSystem* input = Source();
  if (!input) return {};
  switch (button) {
    case 0: return input->PrimaryButton();
    case 1: return input->MouseButton(PointerId::MOUSE_RIGHT);
    case 2: return input->MouseButton(PointerId::MOUSE_MIDDLE);
    default: return {};
  }
}

}  // namespace

bool Input::GetMouseButtonDown(int button) { return ButtonState(button).down; }
bool Input::GetMouseButton(int button) { return ButtonState(button).held; }
bool Input::GetMouseButtonUp(int button) { return ButtonState(button).up; }

Vector3 Input::MousePosition() {
  const InputSystem* input = Source();
  if (!input) return {0, 0, 0};
  // Searched by id because list order is the order touches began. If touch 0 lifts while touch 1
  // stays, the next finger takes id 0 but is listed after touch 1.
  for (const Touch& t : input->Touches())
    if (t.fingerId == 0) return {t.position.x, t.position.y, 0};
  Vector2 mouse = input->MousePosition();
  return {mouse.x, mouse.y, 0};
}

bool Input::MousePresent() {
  const InputSystem* input = Source();
  return input && input->MousePresent();
}

int Input::TouchCount() {
  const InputSystem* input = Source();
  return input ? static_cast<int>(input->Touches().size()) : 0;
}

Touch Input::GetTouch(int index) {
  const InputSystem* input = Source();
  // Without an input system the count is 0, so every index is refused and logged.
  int count = input ? static_cast<int>(input->Touches().size()) : 0;
  if (index < 0 || index >= count) {
    platform::log::Warning("Input: GetTouch(" + std::to_string(index) + ") with " + std::to_string(count) +
                           " touches; gave an empty touch");
    return {};
  }
  return input->Touches()[index];
}

bool Input::GetKeyDown(KeyCode key) {
  const InputSystem* input = Source();
  return input && input->Key(key).down;
}

bool Input::GetKey(KeyCode key) {
  const InputSystem* input = Source();
  return input && input->Key(key).held;
}

bool Input::GetKeyUp(KeyCode key) {
  const InputSystem* input = Source();
  return input && input->Key(key).up;
}

Vector2 Input::GetStick(Stick stick) {
  const InputSystem* input = Source();
  return input ? input->StickValue(stick) : Vector2(0, 0);
}

const std::string& Input::InputString() {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string NONE;
  const InputSystem* input = Source();
  return input ? input->Text() : NONE;
}

}  // namespace engine
