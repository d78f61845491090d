#pragma once
// The punch-fruit game's solver and how it reads the gauge. Include
// PunchFruitGame.h, not this file.

#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "src/games/PunchFruitGame/game.h"
#include "src/games/framework/framework.h"

namespace PunchFruitGame {

// A span of clip time, seconds, during which the perfect window is open:
// from an OnPerfectOn event to the next OnPerfectOff event (or the clip's
// end when none follows).
struct Window {
  float on = 0, off = 0;
  bool operator==(const Window&) const = default;
};

// The windows of a clip, in time order. Costs one pass over its events.
std::vector<Window> PerfectWindows(const engine::AnimationClip& clip);

// What the gauge shows now: the clip time of its current state, how far
// one second of game time moves it, and that state's windows.
struct GaugeReading {
  float time = 0;    // seconds into the current pass of the clip
  float length = 0;  // the clip's length
  float rate = 0;    // clip seconds per game second
  bool loop = false;
  std::vector<Window> windows;

  // Whether, after `dt` more seconds of game time (negative: that long
  // ago, within the current pass), the clip time lies inside
  // a window with at least `margin` clip seconds to each of its edges.
  bool InsideAfter(float dt, float margin) const;
};

// Reads the live gauge of a game: false when it is not playing (switched
// off, disabled, without a valid controller) or its current state has no
// window. Costs a lookup of the state and a pass over its clip's events.
bool ReadGauge(const Game& game, GaugeReading& out);

// Plays a level as a person would: watches the gauge and taps the screen
// when, one frame ahead, the needle will be inside the perfect window, once
// per pass through a window; after a tap that was not taken (the level's
// intro dialog) it simply waits for the next pass. Registered as the solver
// of the "PunchFruit" levels.
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // Fraction of a frame's gauge travel kept clear of a window's edges, so an
  // uneven frame time does not carry the tap past the closing event.
  float edgeMargin = 0.3f;
  // Taps that score nothing and fail nothing before the solver gives up.
  int tapTries = 60;

 protected:
  engine::Routine Play(Game& game) override;
};

}  // namespace PunchFruitGame
