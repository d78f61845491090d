// Game pads through SDL's real controller path, with SDL's virtual pads
// standing in for hardware: a pad present at start and one plugged in later
// are opened, their buttons and sticks reach the input system, and a pad
// pulled out mid-press leaves nothing held.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/window/window.h"

namespace {

using engine::KeyCode;

class GamePadsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    pads.CloseAll(nullptr);
    for (int index : attached)
      if (index >= 0) SDL_JoystickDetachVirtual(index);
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  void Start() {
    started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started) GTEST_SKIP() << "no game controller subsystem: " << SDL_GetError();
  }
  // A virtual pad with the standard buttons and axes; its device index.
  int Attach() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    attached.push_back(index);
    return index;
  }
  // Hands every pending SDL event to the pads, then steps a frame.
  void Pump() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads.Handle(e, input);
    world.Step(1.0 / 60.0);
  }
  SDL_Joystick* Device(int index) {
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    return joystick ? joystick : SDL_JoystickOpen(index);
  }

  engine::World world;
  engine::InputSystem& input = engine::InputSystem::Current();
  engine::GamePads pads;
  std::vector<int> attached;
  bool started = false;
};

TEST_F(GamePadsTest, APadPresentAtStartAndOnePluggedInLaterBothPlay) {
  const int first = Attach();  // before the subsystem starts: present at start
  Start();
  if (first < 0) GTEST_SKIP() << "no virtual pads: " << SDL_GetError();
  Pump();
  EXPECT_EQ(pads.Count(), 1);

  const int second = Attach();  // plugged in while running
  ASSERT_GE(second, 0);
  Pump();
  EXPECT_EQ(pads.Count(), 2);

  const struct {
    int pad;
    SDL_GameControllerButton button;
    KeyCode key;
  } cases[] = {{first, SDL_CONTROLLER_BUTTON_A, KeyCode::PadA},
               {second, SDL_CONTROLLER_BUTTON_B, KeyCode::PadB},
               {second, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KeyCode::PadRightShoulder},
               {first, SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::PadLeft}};
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::KeyCodeName(c.key));
    SDL_Joystick* joystick = Device(c.pad);
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, c.button, SDL_PRESSED);
    Pump();
    EXPECT_TRUE(engine::Input::GetKeyDown(c.key));
    SDL_JoystickSetVirtualButton(joystick, c.button, SDL_RELEASED);
    Pump();
    EXPECT_TRUE(engine::Input::GetKeyUp(c.key));
  }

  // The stick, y up.
  SDL_JoystickSetVirtualAxis(Device(first), SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(Device(first), SDL_CONTROLLER_AXIS_LEFTY, -32768);
  Pump();
  EXPECT_EQ(engine::Input::GetStick(engine::Stick::Left), engine::Vector2(1, 1));
}

TEST_F(GamePadsTest, PullingAPadOutReleasesWhatItHeld) {
  Start();
  const int index = Attach();
  if (index < 0) GTEST_SKIP() << "no virtual pads: " << SDL_GetError();
  Pump();
  ASSERT_EQ(pads.Count(), 1);
  SDL_Joystick* joystick = Device(index);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  Pump();
  ASSERT_TRUE(engine::Input::GetKey(KeyCode::PadA));
  ASSERT_EQ(engine::Input::GetStick(engine::Stick::Left).x, -1.0f);

  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(index);
  attached.clear();
  Pump();
  EXPECT_EQ(pads.Count(), 0);
  EXPECT_FALSE(engine::Input::GetKey(KeyCode::PadA));
  EXPECT_EQ(engine::Input::GetStick(engine::Stick::Left), engine::Vector2(0, 0));
}

TEST_F(GamePadsTest, EventsOfPadsItNeverOpenedAreTakenAndIgnored) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.which = 12345;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  EXPECT_TRUE(pads.Handle(e, input));
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = 12345;
  EXPECT_TRUE(pads.Handle(e, input));
  world.Step(1.0 / 60.0);
  EXPECT_FALSE(engine::Input::GetKey(KeyCode::PadA));
  e.type = SDL_MOUSEWHEEL;
  EXPECT_FALSE(pads.Handle(e, input));
}

}  // namespace
