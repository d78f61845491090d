#include "app/window_loop.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

#include "platform/fs/fs.h"
#include "platform/log/log.h"

namespace app {

std::unique_ptr<GameWindow> GameWindow::Open(engine::World& world, bool vsync) {
  engine::gfx::DeviceSettings settings;
  settings.title = "Doodlewick";
  const std::optional<engine::WindowPlacement> saved = engine::LoadWindowPlacement(PlacementFile());
  settings.windowSize = saved ? saved->size : glm::ivec2{540, 960};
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
  auto window = std::make_unique<GameWindow>(world, std::move(device), synced);
  if (saved) window->ApplyPlacement(*saved);
  return window;
}

std::string GameWindow::PlacementFile() { return platform::fs::PersistentDataPath() + "/window.json"; }

void GameWindow::SavePlacement() const { engine::SaveWindowPlacement(PlacementFile(), Placement()); }

}  // namespace app
