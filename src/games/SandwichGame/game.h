#pragma once
// The sandwich game and its item base. Include SandwichGame.h, not this file.

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "src/games/SandwichGame/curve.h"
#include "src/games/framework/framework.h"

namespace SandwichGame {

class GameItem;
class Stack;

// A flip puzzle on a square grid seen from above: every cell of
// startingData starts with a one-slice stack; a swipe flips a stack upside
// down onto an orthogonal neighbour and the two become one. One stack with
// bread at both ends wins (after the duck ate it); two breads in one stack
// while others remain, a stack left without neighbours while others remain,
// or a last stack not closed by bread loses.
//
// The stacks are made at creation under gridRoot, fallHeight above their
// cells; BeginGame drops them in order. Swipes arrive through OnBeginDrag,
// wired to the begin-drag event of a touch surface under the grid, and are
// read in gridRoot's own space, so the grid may sit anywhere (level scenes
// keep it at the origin). Register no scene items: set autoAddSceneItems
// false, the game adds its own stacks.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  enum class State : int {
    FALL = 0,         // the opening drop is running
    IDLE = 1,         // waiting for a swipe
    FLIP_CHECK = 2,   // a swipe was read; left at once
    FLIP_FAIL = 3,    // the refused-flip wobble
    FLIP_UP = 4,      // the moving stack rises to its lift height
    FLIP_ROTATE = 5,  // the moving stack turns over
    FLIP_DOWN = 6,    // the turned stack descends onto the target
  };

  // One starting stack: its cell and the template of its one slice (an
  // object carrying a Slice). The entry's place in the list orders the drops.
  struct SliceData {
    int x = 0;  // grid row (along world z)
    int y = 0;  // grid column (along world x)
    engine::AssetRef<engine::Prefab> slice;
    static void Fields(engine::RecordFields<SliceData>& f);
  };

  // Content fields.
  engine::Ref<engine::Transform> gridRoot;  // parent of every stack
  float gridSize = 1;                       // cell edge, world units
  float fallHeight = 10;                    // drop height above the grid
  float fallSpeed = 20;                     // units per second
  float fallDelayGap = 0.2f;                // seconds between consecutive drops
  float sliceGap = 0.02f;                   // vertical gap between two slices
  float flipMoveSpeed = 5;                  // lift and descent, units per second
  float flipRotateSpeed = 360;              // degrees per second
  float flipFailTime = 0.5f;                // wobble duration, seconds
  Curve flipFailCurve{{{0.0f, 0.0f}, {0.35f, 0.09f}, {1.0f, 0.0f}}};  // x 180 = tilt degrees
  engine::Ref<engine::GameObject> cameraObject;  // moved over the sandwich at the win (optional)
  std::vector<SliceData> startingData;           // at least one entry, distinct cells
  engine::Ref<engine::GameObject> objDuck;       // eats the sandwich at the win (optional)
  engine::Ref<engine::Transform> tfMouth;        // where the sandwich is held (optional)

  // Creation: builds the grid and one stack per entry at the drop height.
  // Entries with a cell already taken or without a slice template are
  // skipped with a log line.
  void Awake() override;
  // Starts the drops: stack i falls after fallDelayGap x i seconds.
  void BeginGame(bool isRefresh) override;
  void EndGame(bool isRefresh) override;
  // The stacks' updates, then one step of the state machine.
  void UpdateGame(float dt) override;

  // Wired to the begin-drag event of the touch surface. Reads the cell under
  // the press and the direction from the press hit to the current hit (the
  // larger of the x and z offsets; a tie counts as z) and tries that flip.
  // Ignored unless the game runs and waits for a swipe, and when the press
  // is off the grid or on an empty cell, or the current ray hits nothing.
  void OnBeginDrag(engine::BaseEventData* data);

  // Called by a stack when its opening drop lands.
  void OnStackLanded() { --fallCount; }

  // --- What the level shows (solver, tests). Lookups are constant time.
  State GetState() const { return state; }
  float GetStateTime() const { return stateTime; }
  int Rows() const { return rows; }
  int Columns() const { return columns; }
  bool IsInside(int row, int column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }
  // The stack in a cell; null for an empty cell or one outside the grid.
  Stack* GetStack(int row, int column) const;
  // A cell's centre, local to gridRoot, on the grid plane (y = 0).
  engine::Vector3 GetCellPosition(int row, int column) const;
  // The same in world space.
  engine::Vector3 GetCellWorldPosition(int row, int column) const;
  // The cell under a world point (nearest, halves to even); it may lie
  // outside the grid.
  void GetGridPosition(engine::Vector3 world, int& row, int& column) const;
  int GetStackCount() const { return stackCount; }
  int GetFallCount() const { return fallCount; }
  bool IsWin() const { return isWin; }

  // --- The current flip (tests).
  int GetFlipX() const { return flipX; }
  int GetFlipY() const { return flipY; }
  int GetFlipDX() const { return flipDX; }
  int GetFlipDY() const { return flipDY; }
  float GetFlipUp() const { return flipUp; }
  float GetFlipDown() const { return flipDown; }
  float GetFlipHeightValue() const { return flipHeight; }
  // The pivot height of the current flip: high enough for the turned stack
  // to land on the target and for its swing to clear the stacks behind it.
  // Costs a walk along the row or column behind the moving stack.
  float GetFlipHeight() const;

 private:
  void SetState(State next);
  void StepState(float dt);
  void CheckValidFlip();
  void BeginFlip();
  void BeginFailFlip();
  // Turns the moving stack by `angle` degrees about flipAxis through flipPivot.
  void ApplyPivotRotation(Stack& stack, float angle);
  void FinishFlip(Stack& moving);
  void EndTest(Stack& target);
  bool isStackAround(int row, int column) const;
  engine::Routine OnDelayWin(engine::Ref<Stack> sandwich);
  int CellIndex(int row, int column) const { return row * columns + column; }
  // gridRoot, or the game's own node when the content left it out.
  engine::Transform* GridRoot() const;
  // Speeds and sizes that would stall or break the machine fall back to
  // their defaults, with a log line.
  void CheckSettings();

  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int rows = 0, columns = 0;
  engine::Vector3 gridOffset{0, 0, 0};
  std::vector<engine::Ref<Stack>> grid;  // rows x columns, row-major; empty cells hold null
  State state = State::FALL;
  float stateTime = 0;
  int fallCount = 0;
  int stackCount = 0;
  bool isWin = false;

  int flipX = 0, flipY = 0;    // the cell of the moving stack
  int flipDX = 0, flipDY = 0;  // towards the target; exactly one is nonzero
  engine::Vector3 flipAxis{0, 0, 0};
  engine::Vector3 flipPivot{0, 0, 0};
  engine::Vector3 flipStartPos{0, 0, 0};
  float flipUp = 0, flipDown = 0, flipHeight = 0;
};

// The item base of the sandwich game; adds nothing.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace SandwichGame
