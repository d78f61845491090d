/*
 * Builds the stacks of a level and moves them through the opening drop and the flips. Awake turns
 * the starting entries into a grid of stacks held above their cells, BeginGame starts the drop,
 * and UpdateGame advances the state machine in StepState. A flip goes through FLIP_UP, FLIP_ROTATE
 * and FLIP_DOWN and ends in FinishFlip, while a refused one wobbles in FLIP_FAIL. The grid, the
 * flip's cell and direction, and stateTime are shared by these steps.
 */
#include <algorithm>

#include "platform/log/log.h"
#include "src/games/SandwichGame/SandwichGame.h"

namespace SandwichGame {

void Game::SliceData::Fields(engine::RecordFields<SliceData>& f) {
  f.Field("x", &SliceData::x);
  f.Field("y", &SliceData::y);
  f.Field("slice", &SliceData::slice);
}

engine::Transform* Game::GridRoot() const { return gridRoot ? gridRoot.Get() : GetTransform(); }

// Corrects the fields in place, so later code can rely on them. GetGridPosition divides by
// gridSize, and a flip with zero speed would never reach the end of its state.
void Game::CheckSettings() {
  // Fallbacks are the field defaults.
  const auto check = [this](float& value, float fallback, const char* name) {
    if (value > 0) return;
    platform::log::Warning("SandwichGame: " + GetGameObject()->GetName() + ": " + name + " must be above 0, not " +
                           std::to_string(value) + "; using " + std::to_string(fallback));
    value = fallback;
  };
  check(gridSize, 1.0f, "gridSize");
  check(fallSpeed, 20.0f, "fallSpeed");
  check(flipMoveSpeed, 5.0f, "flipMoveSpeed");
  check(flipRotateSpeed, 360.0f, "flipRotateSpeed");
}

void Game::Awake() {
  GameBase::Awake();
  CheckSettings();
  state = State::FALL;
  grid.clear();
  rows = columns = 0;
  const std::string& name = GetGameObject()->GetName();
  if (startingData.empty()) {
    platform::log::Warning("SandwichGame: " + name + " has no starting stacks; the level cannot be played");
    return;
  }
  if (!gridRoot) platform::log::Warning("SandwichGame: " + name + " has no gridRoot; the stacks go under the game");

  // The grid is the smallest rectangle around all entries, with x as the row and y as the column.
  // Entries skipped further down still count towards its size.
  x0 = x1 = startingData.front().x;
  y0 = y1 = startingData.front().y;
  for (const SliceData& entry : startingData) {
    x0 = std::min(x0, entry.x), x1 = std::max(x1, entry.x);
    y0 = std::min(y0, entry.y), y1 = std::max(y1, entry.y);
  }
  rows = x1 - x0 + 1;
  columns = y1 - y0 + 1;
  // Centres the grid on its root. Three rows of size 1 give a z offset of -1, which puts the rows
  // at -1, 0 and 1.
  gridOffset = {-gridSize * static_cast<float>(columns - 1) / 2, 0, -gridSize * static_cast<float>(rows - 1) / 2};
  grid.assign(static_cast<size_t>(rows * columns), nullptr);

  for (size_t i = 0; i < startingData.size(); ++i) {
    const SliceData& entry = startingData[i];
    const std::string where = "entry " + std::to_string(i) + " (" + std::to_string(entry.x) + ", " + std::to_string(entry.y) + ")";
    const int row = entry.x - x0, column = entry.y - y0;
    // The first entry for a cell wins. A cell is filled only once its slice exists, so a later
    // entry can still take the place of one that failed.
    if (grid[CellIndex(row, column)]) {
      platform::log::Warning("SandwichGame: " + name + ": startingData " + where + " repeats a cell; skipped");
      continue;
    }
    const engine::Prefab* prefab = entry.slice.Get();
    if (!prefab) {
      platform::log::Warning("SandwichGame: " + name + ": startingData " + where + " has no slice template; skipped");
      continue;
    }
    engine::GameObject* made = engine::Instantiate(prefab, GridRoot());
    Slice* slice = made ? made->GetComponent<Slice>() : nullptr;
    if (!slice) {
      platform::log::Warning("SandwichGame: " + name + ": startingData " + where + ": the template " + prefab->GetPath() +
                             " has no SandwichGame.Slice; skipped");
      engine::Destroy(made);
      continue;
    }
    engine::GameObject* node = engine::GameObject::Create("Stack", GridRoot());
    auto* stack = node->AddComponent<Stack>();
    AddObject(stack);
    // The position in startingData, not a running count, so a skipped entry leaves a gap in the
    // drop's rhythm.
    stack->index = static_cast<int>(i);
    stack->sliceGap = sliceGap;
    // Waits fallHeight above its cell until BeginGame lets it fall.
    stack->SetPosition(GetCellPosition(row, column) + engine::Vector3(0, fallHeight + gridOffset.y, 0));
    grid[CellIndex(row, column)] = stack;
    stack->AddSlice(slice);
  }
}

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  stateTime = 0;
  stackCount = 0;
  state = State::FALL;
  for (const engine::Ref<Stack>& cell : grid) {
    Stack* stack = cell.Get();
    if (!stack) continue;
    stack->isFalling = true;
    stack->fallSpeed = fallSpeed;
    // Staggers the drop in entry order: with a gap of 0.1 s the stack with index 3 starts after
    // 0.3 s.
    stack->fallDelay = fallDelayGap * static_cast<float>(stack->index);
    ++stackCount;
  }
  // FALL lasts until this count is down to zero. A grid without stacks starts at zero and goes
  // idle on its first update.
  fallCount = stackCount;
}

void Game::EndGame(bool isRefresh) { GameBase::EndGame(isRefresh); }

void Game::UpdateGame(float dt) {
  GameBase::UpdateGame(dt);
  StepState(dt);
}

// Poses are computed from the time spent in the state, not added up per frame, so stateTime has to
// count from the moment the state was entered. If the moving stack has disappeared, the flip
// states fall back to IDLE instead of waiting for it.
void Game::StepState(float dt) {
  stateTime += dt;
  Stack* moving = GetStack(flipX, flipY);
  switch (state) {
    case State::FALL:
      if (fallCount <= 0) SetState(State::IDLE);
      break;
    case State::IDLE:
    case State::FLIP_CHECK:
      break;
    case State::FLIP_FAIL:
      if (!moving) return SetState(State::IDLE);
      // A flipFailTime of zero or less goes straight to the reset, so the division below never
      // sees zero.
      if (stateTime < flipFailTime) {
        // The curve's value is a share of a half turn: 0.1 tilts the stack by 18 degrees.
        ApplyPivotRotation(*moving, flipFailCurve.Evaluate(stateTime / flipFailTime) * 180.0f);
      } else {
        // Restores the exact starting pose, because the curve need not end at zero and the last
        // frame rarely falls on its end.
        moving->SetPosition(flipStartPos);
        moving->SetRotation(engine::Quaternion(1, 0, 0, 0));
        SetState(State::IDLE);
      }
      break;
    case State::FLIP_UP:
      if (!moving) return SetState(State::IDLE);
      if (stateTime * flipMoveSpeed < flipUp) {
        moving->SetY(stateTime * flipMoveSpeed);
      } else {
        // Sets the exact height, since a long frame can overshoot it.
        moving->SetY(flipUp);
        SetState(State::FLIP_ROTATE);
      }
      break;
    case State::FLIP_ROTATE: {
      if (!moving) return SetState(State::IDLE);
      const float angle = stateTime * flipRotateSpeed;
      if (angle < 180.0f) {
        ApplyPivotRotation(*moving, angle);
      } else {
        // Passes on an exact half turn, as the last drawn angle was somewhere below 180. At 360
        // degrees a second this point comes after half a second.
        moving->FlipContent(engine::math::AngleAxis(180.0f, flipAxis));
        // flipDX counts rows and so moves along z, flipDY counts columns and moves along x. With
        // gridSize 1, a flipDX of 1 places the stack one unit further in z.
        moving->SetPosition({flipStartPos.x + gridSize * static_cast<float>(flipDY), flipHeight,
                             flipStartPos.z + gridSize * static_cast<float>(flipDX)});
        moving->SetRotation(engine::Quaternion(1, 0, 0, 0));
        SetState(State::FLIP_DOWN);
      }
      break;
    }
    case State::FLIP_DOWN: {
      if (!moving) return SetState(State::IDLE);
      const float y = flipHeight - stateTime * flipMoveSpeed;
      if (y > flipDown) {
        moving->SetY(y);
      } else {
        moving->SetY(flipDown);
        // FLIP_DOWN sets no next state itself; that is left to FinishFlip.
        FinishFlip(*moving);
      }
      break;
    }
  }
}

// Null for a cell outside the grid as well as for an empty one, so callers may pass a neighbour's
// coordinates unchecked.
Stack* Game::GetStack(int row, int column) const {
  return IsInside(row, column) ? grid[CellIndex(row, column)].Get() : nullptr;
}

// Local to GridRoot, with columns along x and rows along z; GetCellWorldPosition converts the
// result to world space.
engine::Vector3 Game::GetCellPosition(int row, int column) const {
  return {gridSize * static_cast<float>(column) + gridOffset.x, gridOffset.y,
          gridSize * static_cast<float>(row) + gridOffset.z};
}

engine::Vector3 Game::GetCellWorldPosition(int row, int column) const {
  return GridRoot()->TransformPoint(GetCellPosition(row, column));
}

// Reverses GetCellPosition by rounding to the nearest cell. With a z offset of -1 and gridSize 1,
// a local z of 0.3 gives 1.3 and so row 1. The result is not limited to the grid and can be
// negative.
void Game::GetGridPosition(engine::Vector3 world, int& row, int& column) const {
  const engine::Vector3 local = GridRoot()->InverseTransformPoint(world);
  row = engine::math::RoundToInt((local.z - gridOffset.z) / gridSize);
  column = engine::math::RoundToInt((local.x - gridOffset.x) / gridSize);
}

}  // namespace SandwichGame

DW_REGISTER_COMPONENT(SandwichGame::Game, "SandwichGame.Game") {
  using SandwichGame::Game;
  BaseGame::DescribeGame(t);
  t.Field("gridRoot", &Game::gridRoot);
  t.Field("gridSize", &Game::gridSize);
  t.Field("fallHeight", &Game::fallHeight);
  t.Field("fallSpeed", &Game::fallSpeed);
  t.Field("fallDelayGap", &Game::fallDelayGap);
  t.Field("sliceGap", &Game::sliceGap);
  t.Field("flipMoveSpeed", &Game::flipMoveSpeed);
  t.Field("flipRotateSpeed", &Game::flipRotateSpeed);
  t.Field("flipFailTime", &Game::flipFailTime);
  t.Field("flipFailCurve", &Game::flipFailCurve);
  t.Field("cameraObject", &Game::cameraObject);
  t.Field("startingData", &Game::startingData);
  t.Field("objDuck", &Game::objDuck);
  t.Field("tfMouth", &Game::tfMouth);
  t.Method("OnBeginDrag", &Game::OnBeginDrag);
}

DW_REGISTER_COMPONENT(SandwichGame::GameItem, "SandwichGame.GameItem") { BaseGame::DescribeGameItem(t); }
