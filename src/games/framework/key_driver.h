#pragma once
// A keyboard player's hands for a solver: pointer presses, moves and
// releases become arrow keys that steer the keyboard cursor to each point in
// turn and the cursor's press key (Space) once it is there, so a level is
// played through key events alone, as a keyboard player would play it.
//
// Goals are met in order; moves that follow each other collapse into the
// last one (a drag follows its newest point). Each frame the driver looks at
// where the cursor is, and per axis holds the arrow toward the goal, lets go
// when the next step would overshoot by more than it gains, and counts the
// goal reached when a fresh press would not bring it closer (within half a
// starting step). A goal the cursor is at already is met in the call that
// makes it, so a tap where the cursor stands lands as soon as a pointer tap
// would. Include framework.h, not this file. Main thread only.

#include <deque>

#include "engine/core/core.h"
#include "engine/input/input.h"

namespace BaseGame {

class KeyDriver {
 public:
  // Drags are steered with Shift held (the cursor's fine speed), so that a
  // slow drag moves the cursor in every frame, as a finger would, instead of
  // jumping ahead and waiting: for games that count drag events.
  bool fineDrags = false;

  void Down(engine::Vector2 screen) { Push({screen, Change::Press}); }
  void Move(engine::Vector2 screen);
  void Up(engine::Vector2 screen) { Push({screen, Change::Release}); }
  // Once a frame, before the play resumes: looks at the cursor and injects keys.
  void Step();
  // Lets go of every key it holds and forgets its goals.
  void ReleaseAll();
  // Goals not yet met.
  bool Busy() const { return !goals_.empty(); }

 private:
  enum class Change { None, Press, Release };
  struct Goal {
    engine::Vector2 at{0, 0};
    Change change = Change::None;
  };
  struct Axis {
    int held = 0;    // -1, 0, 1: the arrow held
    int frames = 0;  // frames since it went down
  };
  // Queues a goal and meets it at once when the cursor is there already.
  void Push(Goal goal);
  // Meets the goals the cursor is at (no arrow held); whether none is left.
  bool Arrive();
  static engine::Vector2 CursorAt();
  // The direction to hold on one axis to close `distance`.
  static int Decide(const Axis& axis, float distance, const engine::KeyCursor& cursor, float dt, float viewHeight);
  void Hold(Axis& axis, int direction, engine::KeyCode minus, engine::KeyCode plus);

  std::deque<Goal> goals_;
  Axis x_, y_;
  bool pressing_ = false;
};

}  // namespace BaseGame
