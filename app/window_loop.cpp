#include "app/window_loop.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "platform/log/log.h"

namespace app {
namespace {

using engine::KeyCode;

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
    default: return KeyCode::None;
  }
}

int MousePointerId(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return engine::PointerId::MOUSE_LEFT;
    case SDL_BUTTON_RIGHT: return engine::PointerId::MOUSE_RIGHT;
    case SDL_BUTTON_MIDDLE: return engine::PointerId::MOUSE_MIDDLE;
    default: return 0;  // side buttons are not pointers of the game
  }
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::Open(engine::World& world, bool vsync) {
  engine::gfx::DeviceSettings settings;
  settings.title = "Doodlewick";
  settings.windowSize = {540, 960};
  settings.resizable = true;
  settings.vsync = vsync;
  std::unique_ptr<engine::gfx::Device> device = engine::gfx::Device::Create(settings);
  if (!device) {
    platform::log::Error("App: cannot open the game window; --headless runs without one");
    return nullptr;
  }
  // With no display SDL may settle on a driver that shows nothing (offscreen,
  // dummy): the game would run unseen. Only an explicit SDL_VIDEODRIVER
  // asks for that.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy") && !(asked && *asked)) {
    platform::log::Error("App: no display to open the game window on; run with --headless to play without one");
    return nullptr;
  }
  // Device::Create asked for the swap interval already; this reports whether it took.
  const bool synced = vsync && device->SetVsync(true);
  return std::unique_ptr<GameWindow>(new GameWindow(world, std::move(device), synced));
}

GameWindow::GameWindow(engine::World& world, std::unique_ptr<engine::gfx::Device> device, bool vsync)
    : world_(world), device_(std::move(device)), vsync_(vsync) {
  world_.GetSystem<engine::RenderSystem>().SetDevice(device_.get());
}

GameWindow::~GameWindow() {
  if (auto* system = world_.FindSystem<engine::RenderSystem>()) system->SetDevice(nullptr);
}

engine::Vector2 GameWindow::ToView(float windowX, float windowY) const {
  return engine::gfx::WindowToView({windowX, windowY}, device_->WindowSize(), device_->DrawableSize(),
                                   device_->ViewRect());
}

void GameWindow::PumpEvents() {
  const engine::gfx::PixelRect view = device_->ViewRect();
  if (view.width > 0 && view.height > 0) engine::Screen::SetSize(view.width, view.height);

  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: world_.quitRequested = true; break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID == device_->WindowId()) OnWindowEvent(event.window);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        OnMouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_MOUSEMOTION:
        // Touches arrive as finger events; SDL's mouse copies of them are dropped.
        if (event.motion.which != SDL_TOUCH_MOUSEID)
          engine::InputSystem::Current().InjectPointerMove(engine::PointerId::MOUSE_LEFT,
                                                           ToView(float(event.motion.x), float(event.motion.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: OnFinger(event.tfinger); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: OnKey(event.key); break;
      case SDL_TEXTINPUT: engine::InputSystem::Current().InjectText(event.text.text); break;
      default: break;
    }
  }
}

void GameWindow::OnWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: world_.quitRequested = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
      const bool focused = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      if (world_.focused != focused) world_.SendApplicationFocus(focused);
      break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!minimised_) {
        minimised_ = true;
        world_.SendApplicationPause(true);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      if (minimised_) {
        minimised_ = false;
        world_.SendApplicationPause(false);
      }
      break;
    default: break;
  }
}

void GameWindow::OnMouseButton(const SDL_MouseButtonEvent& event, bool down) {
  if (event.which == SDL_TOUCH_MOUSEID) return;
  const int id = MousePointerId(event.button);
  if (id == 0) return;
  const engine::Vector2 at = ToView(float(event.x), float(event.y));
  engine::InputSystem& input = engine::InputSystem::Current();
  if (down) {
    input.InjectPointerDown(id, at);
  } else {
    input.InjectPointerUp(id, at);
  }
}

int GameWindow::TouchId(SDL_FingerID finger, bool claim) {
  for (const auto& [known, id] : touches_)
    if (known == finger) return id;
  if (!claim) return -1;
  int id = 0;
  while (std::any_of(touches_.begin(), touches_.end(), [id](const auto& t) { return t.second == id; })) ++id;
  touches_.emplace_back(finger, id);
  return id;
}

void GameWindow::OnFinger(const SDL_TouchFingerEvent& event) {
  // Finger points are 0..1 over the window.
  const glm::ivec2 window = device_->WindowSize();
  const engine::Vector2 at = ToView(event.x * float(window.x), event.y * float(window.y));
  engine::InputSystem& input = engine::InputSystem::Current();
  if (event.type == SDL_FINGERDOWN) {
    input.InjectPointerDown(TouchId(event.fingerId, true), at);
    return;
  }
  const int id = TouchId(event.fingerId, false);
  if (id < 0) return;  // a finger that went down before the window saw it
  if (event.type == SDL_FINGERMOTION) {
    input.InjectPointerMove(id, at);
    return;
  }
  input.InjectPointerUp(id, at);
  std::erase_if(touches_, [&](const auto& t) { return t.first == event.fingerId; });
}

void GameWindow::OnKey(const SDL_KeyboardEvent& event) {
  if (event.repeat) return;  // a held key is one press
  const bool down = event.type == SDL_KEYDOWN;
  if (down && event.keysym.sym == SDLK_F11) device_->SetFullscreen(!device_->IsFullscreen());
  const KeyCode key = ToKeyCode(event.keysym.sym);
  if (key != KeyCode::None) engine::InputSystem::Current().InjectKey(key, down);
}

void GameWindow::Present() { device_->Present(); }

bool GameWindow::PacesTo(int fps) const {
  if (!vsync_) return false;
  SDL_Window* window = SDL_GetWindowFromID(device_->WindowId());
  SDL_DisplayMode mode;
  if (window == nullptr || SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) != 0) return false;
  return mode.refresh_rate > 0 && mode.refresh_rate <= fps + 1;
}

bool GameWindow::SaveScreenshot(const std::string& path) {
  // The last frame was presented already; draw the same state again to read it.
  world_.GetSystem<engine::RenderSystem>().Render();
  const engine::gfx::Image frame = device_->ReadPixels();
  const engine::gfx::PixelRect view = device_->ViewRect();
  engine::gfx::Image shot;
  if (!frame.Empty() && view.width > 0 && view.height > 0) {
    shot.width = view.width;
    shot.height = view.height;
    shot.pixels.resize(std::size_t(view.width) * std::size_t(view.height) * 4);
    // The view's top row in the picture (pictures start at the top, the view rectangle at the bottom).
    const int top = frame.height - (view.y + view.height);
    for (int y = 0; y < view.height; ++y) {
      const auto* from = &frame.pixels[(std::size_t(top + y) * std::size_t(frame.width) + std::size_t(view.x)) * 4];
      std::copy(from, from + std::size_t(view.width) * 4, &shot.pixels[std::size_t(y) * std::size_t(view.width) * 4]);
    }
  }
  if (!engine::gfx::WritePng(shot, path)) {
    platform::log::Error("App: cannot write the screenshot " + path);
    return false;
  }
  platform::log::Info("App: screenshot " + path + " (" + std::to_string(shot.width) + "x" +
                      std::to_string(shot.height) + ")");
  return true;
}

}  // namespace app
