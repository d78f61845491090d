#include <algorithm>
#include <cmath>

#include "src/games/framework/framework.h"

namespace BaseGame {

void KeyDriver::Push(Goal goal) {
  // The cursor cannot leave the view: a point past its edge is met at the edge.
  goal.at = {std::clamp(goal.at.x, 0.0f, float(engine::Screen::Width())),
             std::clamp(goal.at.y, 0.0f, float(engine::Screen::Height()))};
  goals_.push_back(goal);
  Arrive();
}

void KeyDriver::Move(engine::Vector2 screen) {
  if (!goals_.empty() && goals_.back().change == Change::None) goals_.pop_back();  // moves collapse into the newest
  Push({screen, Change::None});
}

int KeyDriver::Decide(const Axis& axis, float distance, const engine::KeyCursor& cursor, float dt, float viewHeight) {
  const float gap = std::abs(distance);
  if (engine::InputSystem::Current().Key(engine::KeyCode::LeftShift).held) viewHeight *= engine::KeyCursor::FINE_FACTOR;
  const int toward = distance > 0 ? 1 : -1;
  if (axis.held == toward) {
    // Held: the next step is as fast as the hold has made it; keep holding while it brings us closer.
    const float next = cursor.SpeedAfter(float(axis.frames + 1) * dt) * viewHeight * dt;
    return next < 2.0f * gap ? toward : 0;
  }
  // A fresh press moves one starting step.
  const float first = cursor.SpeedAfter(dt) * viewHeight * dt;
  return gap > 0.5f * first ? toward : 0;
}

void KeyDriver::Hold(Axis& axis, int direction, engine::KeyCode minus, engine::KeyCode plus) {
  engine::InputSystem& input = engine::InputSystem::Current();
  if (axis.held == direction) {
    if (direction != 0) ++axis.frames;
    return;
  }
  if (axis.held != 0) input.InjectKey(axis.held < 0 ? minus : plus, false);
  if (direction != 0) input.InjectKey(direction < 0 ? minus : plus, true);
  axis.held = direction;
  axis.frames = 0;
}

engine::Vector2 KeyDriver::CursorAt() {
  const engine::InputSystem& input = engine::InputSystem::Current();
  const engine::KeyCursor& cursor = input.Cursor();
  // The cursor stays where it was while a mouse or a touch was used (a mouse
  // takes it along); before it was ever placed (at the origin) the first key
  // puts it where the mouse is, or at the view's centre.
  if (cursor.KeysInUse() || cursor.Position() != engine::Vector2(0, 0)) return cursor.Position();
  if (input.MousePresent()) return input.MousePosition();
  return engine::Vector2(float(engine::Screen::Width()), float(engine::Screen::Height())) * 0.5f;
}

bool KeyDriver::Arrive() {
  engine::InputSystem& input = engine::InputSystem::Current();
  const float dt = engine::Time::UnscaledDeltaTime();
  const float h = float(engine::Screen::Height());
  // Goals the cursor is at already are met at once, several in a frame: the
  // input system keeps their key changes in order, one a frame.
  while (!goals_.empty() && x_.held == 0 && y_.held == 0) {
    const Goal& goal = goals_.front();
    const engine::Vector2 at = CursorAt();
    if (Decide(x_, goal.at.x - at.x, input.Cursor(), dt, h) != 0 || Decide(y_, goal.at.y - at.y, input.Cursor(), dt, h) != 0)
      return false;
    if (goal.change == Change::Press && !pressing_) input.InjectKey(engine::KeyCode::Space, true);
    if (goal.change == Change::Release && pressing_) input.InjectKey(engine::KeyCode::Space, false);
    if (goal.change != Change::None) pressing_ = goal.change == Change::Press;
    goals_.pop_front();
  }
  return goals_.empty();
}

void KeyDriver::Step() {
  const engine::InputSystem& input = engine::InputSystem::Current();
  int dx = 0, dy = 0;
  if (!Arrive()) {
    const Goal& goal = goals_.front();
    const engine::Vector2 at = CursorAt();
    const float dt = engine::Time::UnscaledDeltaTime();
    const float h = float(engine::Screen::Height());
    dx = Decide(x_, goal.at.x - at.x, input.Cursor(), dt, h);
    dy = Decide(y_, goal.at.y - at.y, input.Cursor(), dt, h);
  }
  const bool fine = fineDrags && pressing_ && !goals_.empty() && goals_.front().change == Change::None;
  engine::InputSystem& keys = engine::InputSystem::Current();
  if (fine != keys.Key(engine::KeyCode::LeftShift).held) keys.InjectKey(engine::KeyCode::LeftShift, fine);
  // Arrows let go now count the goal as met next frame, once the cursor has stopped.
  Hold(x_, dx, engine::KeyCode::LeftArrow, engine::KeyCode::RightArrow);
  Hold(y_, dy, engine::KeyCode::DownArrow, engine::KeyCode::UpArrow);
}

void KeyDriver::ReleaseAll() {
  goals_.clear();
  if (!engine::World::TryCurrent()) return;
  Hold(x_, 0, engine::KeyCode::LeftArrow, engine::KeyCode::RightArrow);
  Hold(y_, 0, engine::KeyCode::DownArrow, engine::KeyCode::UpArrow);
  engine::InputSystem& input = engine::InputSystem::Current();
  if (pressing_) input.InjectKey(engine::KeyCode::Space, false);
  if (input.Key(engine::KeyCode::LeftShift).held) input.InjectKey(engine::KeyCode::LeftShift, false);
  pressing_ = false;
}

}  // namespace BaseGame
