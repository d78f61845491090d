/*
 * Turns pointer events on the drag surface into world x positions for ProcessMove. A press stores
 * its x in startPosition, drags are measured from there, and the release puts back the zero vector
 * that ProcessMove reads as no press.
 */
#include "src/games/PiecesGame/PiecesGame.h"

namespace PiecesGame {

engine::PointerEventData* Game::Primary(engine::BaseEventData* data) {
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  // A second finger would turn the tray against the first.
  if (!pointer || pointer->pointerId > 0) return nullptr;
  return pointer;
}

void Game::OnPointerDown(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = Primary(data);
  if (!pointer) return;
  isDragging = true;
  startPosition = {pointer->pointerPressRaycast.worldPosition.x, 0.0f, 0.0f};
}

void Game::OnDrag(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = Primary(data);
  if (!pointer) return;
  // Off the surface there is no world position to use; startPosition is kept, so the drag resumes
  // from the last point.
  if (!pointer->pointerCurrentRaycast.gameObject) {
    isDragging = false;
    return;
  }
  isDragging = true;
  ProcessMove(pointer->pointerCurrentRaycast.worldPosition.x);
}

void Game::OnPointerUp(engine::BaseEventData* data) {
  if (!Primary(data)) return;
  isDragging = false;
  // A part-finished turn is forgotten, so short swipes do not add up across presses.
  distanceMove = 0;
  startPosition = {0, 0, 0};
}

}  // namespace PiecesGame
