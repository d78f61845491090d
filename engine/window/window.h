#pragma once
// The desktop window: the graphics device the renderer draws on, and SDL's
// events turned into quitting, application focus and pause, pointers, keys
// and typed text for the input system, plus screenshots of the game's view.
//
// InputTranslator is the part that turns SDL's mouse, finger, key and text
// events into the engine's pointer input: mouse buttons are pointers -1
// (left), -2 (right), -3 (middle); each finger gets the lowest touch id
// (0, 1, ...) not in use while it is down; positions are view pixels with
// the origin at the bottom left (WindowToView). SDL's mouse copies of
// touches are dropped. It needs no window, so tests hand it built events.
// Main thread only; SDL stays inside this module and the app.

#include <SDL.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/gfx/gfx.h"

namespace engine {

class InputSystem;

// Where window points land in the game's view.
struct WindowGeometry {
  glm::ivec2 windowSize{0, 0};    // window points
  glm::ivec2 drawableSize{0, 0};  // pixels
  gfx::PixelRect view;            // the game's view inside the drawable, bottom-left origin
};

class InputTranslator {
 public:
  // Hands one event to input when it is a mouse, finger, key or text event;
  // false for any other event. A key held down repeats only as one press.
  // Costs a few comparisons (and one small list walk for a finger).
  bool Translate(const SDL_Event& event, const WindowGeometry& geometry, InputSystem& input);

 private:
  int TouchId(SDL_FingerID finger, bool claim);
  // SDL finger ids to the game's touch ids.
  std::vector<std::pair<SDL_FingerID, int>> touches_;
};

class Window {
 public:
  // Takes the device and gives it to the world's render system; vsync says
  // whether the device's swap interval took.
  Window(World& world, std::unique_ptr<gfx::Device> device, bool vsync);
  virtual ~Window();  // takes the device back from the render system
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles every pending SDL event: closing the window quits; F11 toggles
  // full screen; focus lost or gained and minimised or restored reach the
  // components (only when the state changes); input goes through the
  // InputTranslator. Also sets Screen to the view.
  void PumpEvents();
  void Present();
  // Whether vertical sync alone holds the loop to `fps` frames per second, so
  // the loop need not sleep as well.
  bool PacesTo(int fps) const;
  // Draws the current state once more and writes the game's view (without the
  // bars) as a PNG. False, with an error line, when it cannot be written.
  bool SaveScreenshot(const std::string& path);

  WindowGeometry Geometry() const;

 private:
  void OnWindowEvent(const SDL_WindowEvent& event);

  World& world_;
  std::unique_ptr<gfx::Device> device_;
  bool vsync_ = false;
  bool minimised_ = false;
  InputTranslator input_;
};

}  // namespace engine
