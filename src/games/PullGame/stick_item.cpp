/*
 * Pulls a stick out by pointer. Press and drag events pass through Accept, and drags become
 * world-x differences handed to Move, which rehearsals also call directly. A stick leaves either
 * in Move, once pulled far enough, or on release, by an automatic slide; both ways go through
 * Leave for sound and haptics.
 */
#include "src/games/PullGame/PullGame.h"

namespace PullGame {

engine::PointerEventData* StickItem::Accept(engine::BaseEventData* data) const {
  const Game* game = GetGame();
  if (!game || !game->HasReady() || isDeath || IsDeleted()) return nullptr;
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  if (!pointer || pointer->pointerId > 0) return nullptr;
  return pointer;
}

void StickItem::OnPointerDown(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = Accept(data);
  if (!pointer) return;
  isDragging = true;
  lastDragX = pointer->pointerPressRaycast.worldPosition.x;
  if (Game* game = GetGame()) game->Play(SoundIDs::SFX_IMPACT_SOFT_1);
}

void StickItem::OnDrag(engine::BaseEventData* data) {
  engine::PointerEventData* pointer = Accept(data);
  if (!pointer) return;
  // Off every object there is no hit position to measure from. Dragging pauses, and the next hit
  // only resets lastDragX, so the stick does not jump by the gap.
  if (!pointer->pointerCurrentRaycast.gameObject) {
    isDragging = false;
    return;
  }
  const float x = pointer->pointerCurrentRaycast.worldPosition.x;
  if (isDragging)
    Move(x - lastDragX);
  else
    isDragging = true;
  lastDragX = x;
}

void StickItem::Move(float d) {
  // OnDrag still updates lastDragX after an ignored backward move, so forward strokes add up: hits
  // at 0, 0.6, 0.2 and 0.8 pull 0.6 + 0.6 = 1.2, enough to leave.
  if (d < 0 || IsDeleted()) return;
  movingDistance += d;
  engine::Transform* t = GetTransform();
  engine::Vector3 p = t->GetLocalPosition();
  p.x += d;
  t->SetLocalPosition(p);
  // A drag of 1.3 units in 6 steps moves about 0.217 each, so the fifth step, at 1.083, removes
  // the stick.
  if (movingDistance > PULL_DISTANCE) {
    Leave();
    Delete();
    engine::Destroy(GetGameObject());
  }
}

void StickItem::OnPointerUp(engine::BaseEventData* data) {
  if (!Accept(data)) return;
  isDragging = false;
  // Without the automatic slide the stick stays put and movingDistance is kept, so a later drag
  // continues the pull. With it, even a tap without dragging releases the stick.
  if (!isAutoMove) return;
  // Makes Accept refuse further events during the slide, so Leave is not repeated.
  isDeath = true;
  engine::Transform* t = GetTransform();
  engine::Tweens::LocalMoveX(t, t->GetLocalPosition().x + SLIDE_DISTANCE, SLIDE_TIME).SetEase(engine::Ease::Linear);
  Leave();
  // Not Delete(): the game would destroy the stick at its next update and
  // cut the slide short. The stick leaves the game's list once it is gone.
  engine::Destroy(GetGameObject(), SLIDE_TIME);
}

void StickItem::Leave() {
  if (Game* game = GetGame()) {
    game->Play(SoundIDs::SFX_WHOOP_SMALL_2);
    game->Pulse();
  }
}

}  // namespace PullGame

DW_REGISTER_COMPONENT(PullGame::StickItem, "PullGame.StickItem") {
  using PullGame::StickItem;
  t.Base<PullGame::GameItem>();
  t.Field("isAutoMove", &StickItem::isAutoMove);
  t.Method("OnPointerDown", &StickItem::OnPointerDown);
  t.Method("OnDrag", &StickItem::OnDrag);
  t.Method("OnPointerUp", &StickItem::OnPointerUp);
}
