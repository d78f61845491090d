/*
 * Turns a begin-drag into one flip and judges the board afterwards. A swipe stores its cell and
 * direction in the flip fields and enters FLIP_CHECK, which at once picks a real flip or the
 * wobble; both set the axis, pivot and start position that ApplyPivotRotation reads. FinishFlip
 * merges the two stacks, frees the cell and leaves the result to EndTest.
 */
#include <cmath>

#include "engine/input/input.h"
#include "src/audio/audio.h"
#include "src/games/SandwichGame/SandwichGame.h"

namespace SandwichGame {

void Game::OnBeginDrag(engine::BaseEventData* data) {
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  if (!pointer || !IsRunning() || state != State::IDLE) return;
  // Without a current hit there is no second point to read a direction from.
  if (!pointer->pointerPressRaycast.IsValid() || !pointer->pointerCurrentRaycast.IsValid()) return;
  const engine::Vector3 press = pointer->pointerPressRaycast.worldPosition;
  int row = 0, column = 0;
  GetGridPosition(press, row, column);
  if (!GetStack(row, column)) return;

  const engine::Transform* root = GridRoot();
  const engine::Vector3 delta =
      root->InverseTransformPoint(pointer->pointerCurrentRaycast.worldPosition) - root->InverseTransformPoint(press);
  int dx = 0, dy = 0;
  // dx steps rows along z and dy steps columns along x: an offset of (0.3, 0, -0.5) gives dx = -1,
  // dy = 0.
  if (std::fabs(delta.x) > std::fabs(delta.z)) {
    dy = delta.x < 0 ? -1 : 1;
  } else {
    // Here x is no larger than z, so a zero z means no movement at all.
    if (delta.z == 0) return;
    dx = delta.z < 0 ? -1 : 1;
  }
  flipX = row, flipY = column;
  flipDX = dx, flipDY = dy;
  SetState(State::FLIP_CHECK);
}

void Game::SetState(State next) {
  if (next == state) return;
  // Written before the nested call, because CheckValidFlip sets a further state from inside this
  // one; writing afterwards would put FLIP_CHECK back over it.
  state = next;
  stateTime = 0;
  if (next == State::FLIP_UP) {
    if (SoundSystem* sounds = SoundSystem::Instance())
      sounds->PlayRandomSFX(SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_4);
  } else if (next == State::FLIP_CHECK) {
    CheckValidFlip();
  }
}

void Game::CheckValidFlip() {
  // A cell outside the grid also gives null, so a swipe over the edge wobbles like one onto an
  // empty cell.
  if (GetStack(flipX + flipDX, flipY + flipDY)) BeginFlip();
  else BeginFailFlip();
}

void Game::BeginFailFlip() {
  const Stack* moving = GetStack(flipX, flipY);
  flipPivot = {gridSize * static_cast<float>(flipDY) / 2, 0, gridSize * static_cast<float>(flipDX) / 2};
  flipStartPos = moving ? moving->GetPosition() : GetCellPosition(flipX, flipY);
  flipAxis = {static_cast<float>(flipDX), 0, static_cast<float>(-flipDY)};
  SetState(State::FLIP_FAIL);
}

void Game::BeginFlip() {
  const Stack* moving = GetStack(flipX, flipY);
  const Stack* target = GetStack(flipX + flipDX, flipY + flipDY);
  const float h = moving->height;
  flipHeight = GetFlipHeight();
  flipUp = flipHeight - h;
  flipDown = target->height + sliceGap;
  // The pivot is an offset from the stack's origin to its top edge facing the target. With the
  // origin lifted to flipUp, that edge lies at flipUp + h = flipHeight.
  flipPivot = {gridSize * static_cast<float>(flipDY) / 2, h, gridSize * static_cast<float>(flipDX) / 2};
  const engine::Vector3 position = moving->GetPosition();
  flipStartPos = {position.x, flipUp, position.z};
  flipAxis = {static_cast<float>(flipDX), 0, static_cast<float>(-flipDY)};
  SetState(State::FLIP_UP);
}

float Game::GetFlipHeight() const {
  const Stack* moving = GetStack(flipX, flipY);
  const Stack* target = GetStack(flipX + flipDX, flipY + flipDY);
  if (!moving || !target) return 0;
  const float h = moving->height, g = gridSize;
  float result = std::max(h, target->height + sliceGap);
  // The far bottom corner swings about the pivot edge; a stack behind that
  // the circle reaches lifts the pivot until the swing passes over it.
  const float radius = std::sqrt(h * h + g * g);
  for (int c = 1;; ++c) {
    const int row = flipX - c * flipDX, column = flipY - c * flipDY;
    if (!IsInside(row, column)) break;
    const Stack* behind = GetStack(row, column);
    if (!behind) continue;
    // Distance from the pivot edge to the near face of the stack behind. With g = 1 and h = 1.2
    // the radius is about 1.56: at c = 1 the corner hangs 1.2 below the pivot, and c = 2 is out of
    // reach.
    const float d = g * static_cast<float>(c);
    if (radius <= d) break;
    result = std::max(result, std::sqrt(radius * radius - d * d) + behind->height);
  }
  return result;
}

void Game::ApplyPivotRotation(Stack& stack, float angle) {
  const engine::Quaternion r = engine::math::AngleAxis(angle, flipAxis);
  // Keeps the pivot point fixed while the stack turns. At 180 degrees r * flipPivot is -flipPivot,
  // so the origin ends one cell over and 2h higher, with the content hanging below it.
  stack.SetPosition(flipStartPos + flipPivot - r * flipPivot);
  stack.SetRotation(r);
}

void Game::FinishFlip(Stack& moving) {
  Stack* target = GetStack(flipX + flipDX, flipY + flipDY);
  if (!target) return SetState(State::IDLE);
  target->MergeStack(&moving);
  // The cell and the count must be up to date before EndTest, which reads both.
  grid[CellIndex(flipX, flipY)] = nullptr;
  --stackCount;
  HapticFeedback::Generate(UIFeedbackType::ImpactLight);
  SetState(State::IDLE);
  EndTest(*target);
}

void Game::EndTest(Stack& target) {
  if (stackCount == 1) {
    if (!target.IsFinished()) return SetLose();
    if (!isWin) {
      isWin = true;
      StartRoutine(OnDelayWin(&target));
    }
    return;
  }
  if (target.HasTwoCaps()) SetLose();
  // Cells only ever empty, so a stack without neighbours can never join the
  // others again: the merged one, and any other that this flip cut off.
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      if (GetStack(row, column) && !isStackAround(row, column)) SetLose();
}

bool Game::isStackAround(int row, int column) const {
  return GetStack(row - 1, column) || GetStack(row + 1, column) || GetStack(row, column - 1) ||
         GetStack(row, column + 1);
}

}  // namespace SandwichGame
