#pragma once
// The desktop window of a windowed run: the graphics device the renderer draws
// on, SDL's events turned into quitting, full screen, application focus and
// pause, pointers and keys, and screenshots of the game's view.

#include <SDL.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/gfx/gfx.h"

namespace app {

class GameWindow {
 public:
  // Opens the 540 x 960 resizable window titled "Doodlewick" and gives its
  // device to the world's render system. Null, with one error line, when no
  // window or GL context can be made.
  static std::unique_ptr<GameWindow> Open(engine::World& world, bool vsync);
  ~GameWindow();  // takes the device back from the render system
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Handles every pending SDL event: closing the window quits; F11 toggles
  // full screen; focus lost or gained and minimised or restored reach the
  // components (only when the state changes); mouse, touches, keys and typed
  // text go to the input system in view pixels. Also sets Screen to the view.
  void PumpEvents();
  void Present();
  // Whether vertical sync alone holds the loop to `fps` frames per second, so
  // the loop need not sleep as well.
  bool PacesTo(int fps) const;
  // Draws the current state once more and writes the game's view (without the
  // bars) as a PNG. False, with an error line, when it cannot be written.
  bool SaveScreenshot(const std::string& path);

 private:
  GameWindow(engine::World& world, std::unique_ptr<engine::gfx::Device> device, bool vsync);
  void OnWindowEvent(const SDL_WindowEvent& event);
  void OnMouseButton(const SDL_MouseButtonEvent& event, bool down);
  void OnFinger(const SDL_TouchFingerEvent& event);
  void OnKey(const SDL_KeyboardEvent& event);
  engine::Vector2 ToView(float windowX, float windowY) const;
  int TouchId(SDL_FingerID finger, bool claim);

  engine::World& world_;
  std::unique_ptr<engine::gfx::Device> device_;
  bool vsync_ = false;
  bool minimised_ = false;
  // SDL finger ids to the game's touch ids: the lowest id not in use.
  std::vector<std::pair<SDL_FingerID, int>> touches_;
};

}  // namespace app
