#include "src/games/CatchThemGame/CatchThemGame.h"

namespace CatchThemGame {

void Game::OnPointerDown(engine::BaseEventData* data) {
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  if (!pointer) return;
  if (state == State::IDLE) SetState(State::SWITCH_ITEM);
  isTouchInside = true;
  lastPos = pointer->pointerPressRaycast.worldPosition;
}

void Game::OnPointerEnter(engine::BaseEventData* data) {
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  if (!pointer) return;
  isTouchInside = true;
  lastPos = pointer->pointerCurrentRaycast.worldPosition;
}

void Game::OnPointerUpOrExit(engine::BaseEventData* /*data*/) { isTouchInside = false; }

void Game::OnDrag(engine::BaseEventData* data) {
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  if (!pointer || !isTouchInside) return;
  // Off the surface the hit point is no place at all: moving by it would
  // throw the stack to one end. The exit that follows ends the drag.
  if (!pointer->pointerCurrentRaycast.gameObject) return;
  const engine::Vector3 hit = pointer->pointerCurrentRaycast.worldPosition;
  const float dx = hit.x - lastPos.x;
  lastPos = hit;
  if (state != State::DROP_ITEM) return;
  Stack* s = stack.Get();
  if (!s) return;
  s->Move(dx);
  if (StackItem* f = stackItem.Get()) s->CheckFallingItem(f);
}

}  // namespace CatchThemGame
