#include <algorithm>

#include "src/games/BallDropGame/BallDropGame.h"

namespace BallDropGame {

engine::PointerEventData* Game::Accept(engine::BaseEventData* data) const {
  if (isWin) return nullptr;
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  // Only the first touch (0) and mouse buttons (negative) steer the ball.
  if (!pointer || pointer->pointerId > 0) return nullptr;
  return pointer;
}

void Game::OnPointerDown(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = Accept(data);
  if (!pointer) return;
  lastDragX = pointer->pointerPressRaycast.worldPosition.x;
  isDragging = true;
  HideTutorial();
}

void Game::OnDrag(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = Accept(data);
  if (!pointer) return;
  if (!pointer->pointerCurrentRaycast.gameObject) {
    // Off the surface: the next hit starts a new anchor instead of jumping
    // by the distance travelled outside.
    isDragging = false;
    return;
  }
  const float x = pointer->pointerCurrentRaycast.worldPosition.x;
  if (isDragging) Move(x - lastDragX);
  else isDragging = true;
  lastDragX = x;
}

void Game::OnPointerUp(engine::BaseEventData* data) {
  if (!Accept(data)) return;
  isDragging = false;
  // During the spawn cycle after a drop nothing is dropped.
  if (isReadyAdd && currentBall) {
    currentBall->OnDrop();
    objDrag = nullptr;
    currentBall = nullptr;
    AddTheBall();
  }
  if (_animTutorial && !StartTutorial) StartTutorial = StartRoutine(ShowTutorial());
}

void Game::Move(float distance) {
  engine::GameObject* held = objDrag.Get();
  if (!held) return;
  engine::Transform* t = held->GetTransform();
  engine::Vector3 p = t->GetLocalPosition();
  p.x = std::clamp(p.x + DRAG_GAIN * distance, -DRAG_LIMIT, DRAG_LIMIT);
  t->SetLocalPosition(p);
}

// ---- the hand hint -----------------------------------------------------------------

engine::Routine Game::ShowTutorial() {
  co_await engine::WaitForSeconds{TUTORIAL_DELAY};
  if (engine::Animator* hint = _animTutorial.Get()) hint->SetTrigger("show");
}

void Game::HideTutorial() {
  engine::Animator* hint = _animTutorial.Get();
  if (!hint) return;
  hint->SetTrigger("hide");
  if (StartTutorial) {
    StopRoutine(*StartTutorial);
    StartTutorial.reset();
  }
}

}  // namespace BallDropGame
