#pragma once
// The game's desktop window: the engine's window (engine/window) opened with
// the game's title and size, put back where the player left it.

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/window/window.h"

namespace app {

class GameWindow : public engine::Window {
 public:
  using engine::Window::Window;
  // Opens the resizable window titled "Doodlewick" (540 x 960, or the size and
  // place saved in PlacementFile) and gives its device to the world's render
  // system. Null, with one error line, when no window or GL context can be made.
  static std::unique_ptr<GameWindow> Open(engine::World& world, bool vsync);
  // Writes the window's size and place to PlacementFile for the next run.
  void SavePlacement() const;
  // "window.json" in the player's data folder.
  static std::string PlacementFile();
};

}  // namespace app
