/*
 * Keeps count of the pieces on each food and clears what is used up. DestroyItem destroys single
 * pieces, and the food then deletes itself in UpdateGame once PiecesLeft finds none.
 */
#include "src/games/SliceGame/SliceGame.h"

namespace SliceGame {

// The list is taken once, so children added later are not counted.
void FoodItem::Awake() {
  objItems.clear();
  engine::Transform* t = GetTransform();
  for (int i = 0; i < t->GetChildCount(); ++i) objItems.emplace_back(t->GetChild(i)->GetGameObject());
}

int FoodItem::PiecesLeft() const {
  int left = 0;
  const engine::Transform* self = GetTransform();
  for (const engine::Ref<engine::GameObject>& ref : objItems) {
    const engine::GameObject* piece = ref.Get();
    // A piece moved to another parent is off the food even though it still exists.
    if (!piece || piece->IsDestroyed() || piece->GetTransform()->GetParent() != self) continue;
    left += piece->CompareTag(SLICE_TAG) || piece->CompareTag(OBSTACLE_TAG) ? 1 : 0;
  }
  return left;
}

void FoodItem::UpdateGame(float /*dt*/) {
  // A food without any tagged child is therefore deleted on its first update.
  if (PiecesLeft() == 0) Delete();
}

void DestroyItem::OnTriggerEnter(engine::Collider* other) {
  if (!GetGame() || !other) return;
  engine::GameObject* object = other->GetGameObject();
  if (!object->CompareTag(SLICE_TAG) && !object->CompareTag(OBSTACLE_TAG)) return;
  engine::Destroy(object);
}

}  // namespace SliceGame

DW_REGISTER_COMPONENT(SliceGame::FoodLength, "SliceGame.FoodLength") {
  t.Base<SliceGame::GameItem>();
  t.Field("lenght", &SliceGame::FoodLength::lenght);
}

DW_REGISTER_COMPONENT(SliceGame::FoodItem, "SliceGame.FoodItem") {
  t.Base<SliceGame::GameItem>();
  t.Field("juiceColors", &SliceGame::FoodItem::juiceColors);
}

DW_REGISTER_COMPONENT(SliceGame::DestroyItem, "SliceGame.DestroyItem") { t.Base<SliceGame::GameItem>(); }
