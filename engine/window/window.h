#pragma once
// The desktop window: the graphics device the renderer draws on, and SDL's
// events turned into quitting, application focus and pause, pointers, keys
// and typed text for the input system, plus screenshots of the game's view.
//
// InputTranslator is the part that turns SDL's mouse, finger, key and text
// events into the engine's pointer input: mouse buttons are pointers -1
// (left), -2 (right), -3 (middle); each finger gets the lowest touch id
// (0, 1, ...) not in use while it is down; positions are view pixels with
// the origin at the bottom left (WindowToView). A press that lands on the
// letterbox bars goes nowhere (nor does its release); a drag that began in
// the view follows the pointer over the bars. SDL's mouse copies of
// touches are dropped. It needs no window, so tests hand it built events.
// Main thread only; SDL stays inside this module and the app.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/gfx/gfx.h"
#include "engine/input/input.h"

namespace engine {

// Where window points land in the game's view.
struct WindowGeometry {
  glm::ivec2 windowSize{0, 0};    // window points
  glm::ivec2 drawableSize{0, 0};  // pixels
  gfx::PixelRect view;            // the game's view inside the drawable, bottom-left origin
};

// The smallest window the game lets the player make (window units).
inline constexpr glm::ivec2 MIN_WINDOW_SIZE{180, 320};

// The window's size and place as the player left them (window units; the
// position is the top-left corner on the desktop).
struct WindowPlacement {
  glm::ivec2 size{540, 960};
  glm::ivec2 position{0, 0};
  bool hasPosition = false;
  bool fullscreen = false;
  bool operator==(const WindowPlacement&) const = default;
};

// Reads a placement saved by SaveWindowPlacement. A missing file gives
// nothing silently; a damaged one (not JSON, sizes out of range or below
// MIN_WINDOW_SIZE, wrong types) gives nothing and logs one "Window: " warning
// naming the file. Costs one small file read.
std::optional<WindowPlacement> LoadWindowPlacement(const std::string& path);
// Writes it atomically; false, with one warning line, when it cannot.
bool SaveWindowPlacement(const std::string& path, const WindowPlacement& placement);

// Whether the game runs: focus and visibility of the window, told to the
// world's components. Losing focus, or being minimised or hidden, pauses the
// application (OnApplicationPause(true), which the sound system answers by
// going silent); getting both back resumes it. Each change is sent once.
class ActivityTracker {
 public:
  // Takes one SDL_WINDOWEVENT_* code; others are ignored. A few comparisons.
  void OnWindowEvent(Uint8 windowEvent, World& world);
  bool Paused() const { return !focused_ || hidden_; }

 private:
  bool focused_ = true;
  bool hidden_ = false;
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
  // Mouse buttons (bit per pointer id) pressed on the bars: their release is dropped too.
  unsigned droppedButtons_ = 0;
};

// Game pads through SDL's game controller interface, with the mapping
// database SDL ships: a pad present at start (SDL announces it as added) or
// plugged in while the game runs is opened, one pulled out is closed and its
// held buttons are released and its sticks centred, so nothing stays pressed.
// Buttons become the Pad keys (A, B, X, Y, Back, Start, the shoulders, the
// direction pad); the sticks become Stick deflections (y up). No pad is ever
// needed. Main thread only; needs SDL's game controller subsystem (Window
// starts it; a test may start it itself).
class GamePads {
 public:
  GamePads() = default;
  ~GamePads();
  GamePads(const GamePads&) = delete;
  GamePads& operator=(const GamePads&) = delete;

  // Handles a controller event; false for any other event. Opening a pad is
  // one SDL call; a pad that cannot be opened logs one "Window: " line.
  bool Handle(const SDL_Event& event, InputSystem& input);
  int Count() const { return static_cast<int>(pads_.size()); }
  // Closes every pad (their buttons are released in `input`).
  void CloseAll(InputSystem* input);

 private:
  struct Pad {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;
    std::vector<KeyCode> held;
    Vector2 sticks[2] = {};
  };
  Pad* Find(SDL_JoystickID id);
  void Release(Pad& pad, InputSystem* input);
  std::vector<Pad> pads_;
};

class Window {
 public:
  // Takes the device and gives it to the world's render system; vsync says
  // whether the device's swap interval took.
  Window(World& world, std::unique_ptr<gfx::Device> device, bool vsync);
  virtual ~Window();  // takes the device back from the render system
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles every pending SDL event: closing the window quits; F11 and
  // Alt+Enter toggle full screen; focus and visibility go through the
  // ActivityTracker; pads go through GamePads and other input through the
  // InputTranslator. Also sets
  // Screen to the view.
  void PumpEvents();
  // Whether the application is paused (unfocused, minimised or hidden): the
  // loop then keeps drawing but does not advance the game.
  bool Paused() const { return activity_.Paused(); }
  // Puts the window where a saved placement says, when that still lies on a
  // display (else the window keeps its size and stays centred). A few SDL calls.
  void ApplyPlacement(const WindowPlacement& placement);
  // The size and place to remember: the last windowed ones, even while in
  // full screen.
  WindowPlacement Placement() const;
  void Present();
  // Draws the current state again and presents it, without advancing the
  // world: one frame's rendering cost.
  void Redraw();
  // Whether vertical sync alone holds the loop to `fps` frames per second, so
  // the loop need not sleep as well.
  bool PacesTo(int fps) const;
  // Draws the current state once more and writes the game's view (without the
  // bars) as a PNG. False, with an error line, when it cannot be written.
  bool SaveScreenshot(const std::string& path);

  WindowGeometry Geometry() const;

 private:
  void OnWindowEvent(const SDL_WindowEvent& event);
  void ToggleFullscreen();
  void RememberWindowed();

  World& world_;
  std::unique_ptr<gfx::Device> device_;
  bool vsync_ = false;
  ActivityTracker activity_;
  InputTranslator input_;
  GamePads pads_;
  bool padsStarted_ = false;  // the game controller subsystem is ours to stop
  WindowPlacement windowed_;
};

}  // namespace engine
