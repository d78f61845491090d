#include "engine/window/window.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "platform/log/log.h"

namespace engine {

Window::Window(World& world, std::unique_ptr<gfx::Device> device, bool vsync)
    : world_(world), device_(std::move(device)), vsync_(vsync) {
  world_.GetSystem<RenderSystem>().SetDevice(device_.get());
}

Window::~Window() {
  if (auto* system = world_.FindSystem<RenderSystem>()) system->SetDevice(nullptr);
}

WindowGeometry Window::Geometry() const { return {device_->WindowSize(), device_->DrawableSize(), device_->ViewRect()}; }

void Window::PumpEvents() {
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
      case SDL_KEYDOWN:
        if (!event.key.repeat && event.key.keysym.sym == SDLK_F11) device_->SetFullscreen(!device_->IsFullscreen());
        input_.Translate(event, geometry, input);
        break;
      default: input_.Translate(event, geometry, input); break;
    }
  }
}

void Window::OnWindowEvent(const SDL_WindowEvent& event) {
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

void Window::Present() { device_->Present(); }

bool Window::PacesTo(int fps) const {
  if (!vsync_) return false;
  SDL_Window* window = SDL_GetWindowFromID(device_->WindowId());
  SDL_DisplayMode mode;
  if (window == nullptr || SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) != 0) return false;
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
