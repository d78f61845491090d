/*
 * Turns the touch zone's pointer events into the two drag angles and two flags that Steer reads on
 * the next physics step; nothing here moves the track itself. A press sets both angles alike, a
 * drag moves only dragAngle, and their difference is the turn still owed.
 */
#include <cmath>

#include "src/audio/audio.h"
#include "src/games/HookGame/HookGame.h"

namespace HookGame {

namespace {
// Gives null for an event that is not a pointer event, which the handlers then ignore.
engine::PointerEventData* Pointer(engine::BaseEventData* data) { return dynamic_cast<engine::PointerEventData*>(data); }
// Where the pointer is now: the current hit, or the press's when it hit nothing.
engine::Vector3 Where(const engine::PointerEventData& e) {
  return e.pointerCurrentRaycast.gameObject ? e.pointerCurrentRaycast.worldPosition : e.pointerPressRaycast.worldPosition;
}
}  // namespace

float Game::FingerAngle(engine::Vector3 world) const {
  return std::atan2(world.y - centerPosition.y, world.x - centerPosition.x);
}

void Game::OnBeginDrag(engine::BaseEventData* data) {
  engine::PointerEventData* e = Pointer(data);
  if (!e) return;
  isDragging = isTouchInside = true;
  // Equal angles mean the press itself turns nothing.
  dragAngle = lastDragAngle = FingerAngle(Where(*e));
  if (SoundSystem* sounds = SoundSystem::Instance(); sounds && IsRunning())
    sounds->PlayRandomSFX(SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_4);
}

void Game::OnDrag(engine::BaseEventData* data) {
  engine::PointerEventData* e = Pointer(data);
  if (!e || !isDragging) return;
  const engine::GameObject* hit = e->pointerCurrentRaycast.gameObject.Get();
  // Off the touch zone the last angle stands, so the track gets no new turn.
  if (hit && hit == touchZone.Get()) dragAngle = FingerAngle(e->pointerCurrentRaycast.worldPosition);
}

void Game::OnEndDrag(engine::BaseEventData* data) {
  if (!Pointer(data)) return;
  isDragging = isTouchInside = false;
}

void Game::OnPointerEnter(engine::BaseEventData* data) {
  engine::PointerEventData* e = Pointer(data);
  if (!e) return;
  isTouchInside = true;
  // The finger comes back where it is: the track does not jump to catch up.
  if (isDragging) dragAngle = lastDragAngle = FingerAngle(Where(*e));
}

void Game::OnPointerExit(engine::BaseEventData* data) {
  if (!Pointer(data)) return;
  isTouchInside = false;
}

}  // namespace HookGame
