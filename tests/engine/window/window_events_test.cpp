// The window's own event path on a real (offscreen) window: SDL's focus and
// minimise events reach the world as application focus and pause, and the
// full-screen keys toggle full screen without reaching the game.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/window/window.h"

namespace {

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::gfx::DeviceSettings settings;
    settings.hidden = true;
    settings.vsync = false;
    std::unique_ptr<engine::gfx::Device> device = engine::gfx::Device::Create(settings);
    if (!device) GTEST_SKIP() << "no GL context on this machine";
    id = device->WindowId();
    window = std::make_unique<engine::Window>(world, std::move(device), false);
    window->PumpEvents();  // whatever SDL queued when the window opened
  }

  void Push(Uint8 windowEvent) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = windowEvent;
    SDL_PushEvent(&e);
  }
  void PushKey(SDL_Keycode key, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }

  engine::World world;
  std::unique_ptr<engine::Window> window;
  Uint32 id = 0;
};

TEST_F(WindowEvents, FocusAndMinimisingPauseTheWorld) {
  ASSERT_FALSE(world.paused);
  Push(SDL_WINDOWEVENT_FOCUS_LOST);
  window->PumpEvents();
  EXPECT_TRUE(world.paused);
  EXPECT_FALSE(world.focused);
  EXPECT_TRUE(window->Paused());
  Push(SDL_WINDOWEVENT_FOCUS_GAINED);
  Push(SDL_WINDOWEVENT_MINIMIZED);
  window->PumpEvents();
  EXPECT_TRUE(world.focused);
  EXPECT_TRUE(world.paused);
  Push(SDL_WINDOWEVENT_RESTORED);
  window->PumpEvents();
  EXPECT_FALSE(world.paused);
}

TEST_F(WindowEvents, FullScreenKeysToggleAndStayOutOfTheGame) {
  world.Step(1.0 / 60.0);
  PushKey(SDLK_RETURN, KMOD_LALT);
  window->PumpEvents();
  EXPECT_TRUE(window->Placement().fullscreen);
  world.Step(1.0 / 60.0);
  EXPECT_FALSE(engine::InputSystem::Current().Key(engine::KeyCode::Return).down);
  EXPECT_EQ(engine::InputSystem::Current().Text(), "");
  PushKey(SDLK_F11, KMOD_NONE);
  window->PumpEvents();
  EXPECT_FALSE(window->Placement().fullscreen);
  // Plain Return is the game's.
  PushKey(SDLK_RETURN, KMOD_NONE);
  window->PumpEvents();
  world.Step(1.0 / 60.0);
  EXPECT_TRUE(engine::InputSystem::Current().Key(engine::KeyCode::Return).down);
}

}  // namespace
