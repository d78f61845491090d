#pragma once
// The game's desktop window: the engine's window (engine/window) opened with
// the game's title and size.

#include <memory>

#include "engine/core/core.h"
#include "engine/window/window.h"

namespace app {

class GameWindow : public engine::Window {
 public:
  using engine::Window::Window;
  // Opens the 540 x 960 resizable window titled "Doodlewick" and gives its
  // device to the world's render system. Null, with one error line, when no
  // window or GL context can be made.
  static std::unique_ptr<GameWindow> Open(engine::World& world, bool vsync);
};

}  // namespace app
