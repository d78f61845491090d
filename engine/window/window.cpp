/*
 * Joins the device's SDL window to the world: the render system borrows the device from
 * construction until the destructor takes it back. PumpEvents drains SDL's queue and routes each
 * event to the full-screen toggle, the pads, the translator or OnWindowEvent, which in turn quits,
 * records the placement or informs the ActivityTracker. RememberWindowed is the one place that
 * writes windowed_, so Placement can report the last plain windowed size even in full screen. The
 * SDL window is looked up by the device's id at each use and may be null.
 */
#include "engine/window/window.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "platform/log/log.h"

namespace engine {

Window::Window(World& world, std::unique_ptr<gfx::Device> device, bool vsync)
    : world_(world), device_(std::move(device)), vsync_(vsync) {
  world_.GetSystem<RenderSystem>().SetDevice(device_.get());
  // Without a window no minimum is set and windowed_ keeps its defaults, 540x960 and no position.
  if (SDL_Window* window = SDL_GetWindowFromID(device_->WindowId())) {
    SDL_SetWindowMinimumSize(window, MIN_WINDOW_SIZE.x, MIN_WINDOW_SIZE.y);
    RememberWindowed();
  }
  // Pads are a bonus: without the subsystem the game plays with keys and the mouse.
  padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!padsStarted_) platform::log::Warning(std::string("Window: no game pads: ") + SDL_GetError());
}

Window::~Window() {
  // Must come before the subsystem stops: pads_ itself is destroyed only after this body, too late
  // to close controllers.
  pads_.CloseAll(nullptr);
  // SDL counts starts of a subsystem, so only a start that succeeded may be paired with a stop.
  if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // device_ is freed after this body, so the render system must drop its raw pointer first. The
  // system may already be gone, hence FindSystem.
  if (auto* system = world_.FindSystem<RenderSystem>()) system->SetDevice(nullptr);
}

WindowGeometry Window::Geometry() const { return {device_->WindowSize(), device_->DrawableSize(), device_->ViewRect()}; }

void Window::PumpEvents() {
  // Taken once for the whole batch, so a resize handled below affects pointer positions from the
  // next call on. An empty view leaves Screen at its last size.
  const WindowGeometry geometry = Geometry();
  if (geometry.view.width > 0 && geometry.view.height > 0) Screen::SetSize(geometry.view.width, geometry.view.height);

  InputSystem& input = InputSystem::Current();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: world_.quitRequested = true; break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID == device_->WindowId()) OnWindowEvent(event.window);
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        const bool altEnter = (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT);
        if (altEnter || key == SDLK_F11) {
          // The toggle is the window's; the game never sees it (Alt+Enter would type a line break).
          if (!event.key.repeat) ToggleFullscreen();
          break;
        }
        input_.Translate(event, geometry, input);
        break;
      }
      default:
        // Pads get the first look; Handle answers false for anything that is not a controller
        // event, which then goes to the translator.
        if (!pads_.Handle(event, input)) input_.Translate(event, geometry, input);
        break;
    }
  }
}

void Window::OnWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: world_.quitRequested = true; break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: RememberWindowed(); break;
    default: activity_.OnWindowEvent(event.event, world_); break;
  }
}

void Window::ToggleFullscreen() {
  // Has to happen before the switch, because RememberWindowed does nothing once the device is in
  // full screen.
  if (!device_->IsFullscreen()) RememberWindowed();
  device_->SetFullscreen(!device_->IsFullscreen());
}

void Window::RememberWindowed() {
  SDL_Window* window = SDL_GetWindowFromID(device_->WindowId());
  if (window == nullptr || device_->IsFullscreen()) return;
  // Maximised and minimised sizes are the desktop's doing, not the player's choice of size.
  if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  SDL_GetWindowSize(window, &windowed_.size.x, &windowed_.size.y);
  SDL_GetWindowPosition(window, &windowed_.position.x, &windowed_.position.y);
  windowed_.hasPosition = true;
}

WindowPlacement Window::Placement() const {
  WindowPlacement placement = windowed_;
  // Read from the device here, since RememberWindowed never sets this field in windowed_.
  placement.fullscreen = device_->IsFullscreen();
  return placement;
}

void Window::ApplyPlacement(const WindowPlacement& placement) {
  SDL_Window* window = SDL_GetWindowFromID(device_->WindowId());
  if (window == nullptr) return;
  // A saved size is raised to the minimum on each axis separately: 100x900 becomes 180x900.
  SDL_SetWindowSize(window, std::max(placement.size.x, MIN_WINDOW_SIZE.x), std::max(placement.size.y, MIN_WINDOW_SIZE.y));
  if (placement.hasPosition) {
    // A place on a screen that has since gone would open the window where nobody sees it:
    // its title bar (the top-left corner and a little more) must lie on some display.
    const SDL_Point corner{placement.position.x + 16, placement.position.y + 16};
    bool visible = false;
    for (int i = 0; i < SDL_GetNumVideoDisplays() && !visible; ++i) {
      SDL_Rect bounds;
      // On a single 1920x1080 display at (0, 0), position (-10, -10) tests (6, 6) and is kept,
      // while (1910, 50) tests (1926, 66) and the window is centred instead.
      visible = SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds);
    }
    if (visible) SDL_SetWindowPosition(window, placement.position.x, placement.position.y);
    else SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  // Records the size and place before full screen is entered, while they can still be read.
  RememberWindowed();
  if (placement.fullscreen != device_->IsFullscreen()) device_->SetFullscreen(placement.fullscreen);
}

void ActivityTracker::OnWindowEvent(Uint8 windowEvent, World& world) {
  // Kept from before the change, so that only a real switch of the combined state is sent. Losing
  // focus pauses, a minimise after it sends nothing more, and restoring alone does not resume
  // until focus is back too.
  const bool wasPaused = Paused();
  switch (windowEvent) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
      const bool focused = windowEvent == SDL_WINDOWEVENT_FOCUS_GAINED;
      if (focused_ == focused) return;
      focused_ = focused;
      // The world's own flag is compared as well, so a state it already has is not sent again.
      if (world.focused != focused) world.SendApplicationFocus(focused);
      break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: hidden_ = false; break;
    default: return;
  }
  if (Paused() != wasPaused && world.paused != Paused()) world.SendApplicationPause(Paused());
}

void Window::Present() { device_->Present(); }

void Window::Redraw() {
  world_.GetSystem<RenderSystem>().Render();
  device_->Present();
}

bool Window::PacesTo(int fps) const {
  if (!vsync_) return false;
  SDL_Window* window = SDL_GetWindowFromID(device_->WindowId());
  SDL_DisplayMode mode;
  if (window == nullptr || SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) != 0) return false;
  // One hertz of slack: for 60 fps, displays of 59, 60 and 61 Hz pace the loop, while 144 Hz does
  // not. SDL gives 0 for an unknown rate, which counts as no pacing.
  return mode.refresh_rate > 0 && mode.refresh_rate <= fps + 1;
}

bool Window::SaveScreenshot(const std::string& path) {
  // The last frame was presented already; draw the same state again to read it.
  world_.GetSystem<RenderSystem>().Render();
  const gfx::Image frame = device_->ReadPixels();
  const gfx::PixelRect view = device_->ViewRect();
  gfx::Image shot;
  if (!frame.Empty() && view.width > 0 && view.height > 0) {
    shot.width = view.width;
    shot.height = view.height;
    shot.pixels.resize(std::size_t(view.width) * std::size_t(view.height) * 4);
    // The view's top row in the picture (pictures start at the top, the view rectangle at the bottom).
    const int top = frame.height - (view.y + view.height);
    // With a frame 1000 rows high and a view at y 30 of height 960, top is 10, so row 0 of the
    // shot is row 10 of the frame. The copy relies on the view lying inside the frame, at 4 bytes
    // a pixel.
    for (int y = 0; y < view.height; ++y) {
      const auto* from = &frame.pixels[(std::size_t(top + y) * std::size_t(frame.width) + std::size_t(view.x)) * 4];
      std::copy(from, from + std::size_t(view.width) * 4, &shot.pixels[std::size_t(y) * std::size_t(view.width) * 4]);
    }
  }
  if (!gfx::WritePng(shot, path)) {
    platform::log::Error("Window: cannot write the screenshot " + path);
    return false;
  }
  platform::log::Info("Window: screenshot " + path + " (" + std::to_string(shot.width) + "x" +
                      std::to_string(shot.height) + ")");
  return true;
}

}  // namespace engine
