#include "src/audio/audio.h"
#include "src/core/utils/utils.h"
#include "src/games/ReviewGame/ReviewGame.h"

namespace ReviewGame {

bool FoodItem::IsThrown() const {
  const engine::Rigidbody* body = GetGameObject()->GetComponent<engine::Rigidbody>();
  return body && !body->isKinematic;
}

void FoodItem::UpdateGame(float /*dt*/) {
  // Off the lawn's edge: nothing will ever touch it again.
  if (!isCalculate && GetTransform()->GetPosition().y < FALL_LIMIT) {
    isCalculate = true;
    Delete();
  }
}

void FoodItem::OnCollisionEnter(const engine::Collision& collision) {
  // Only the flight counts: an item still on the launcher is not thrown yet.
  if (isCalculate || !IsThrown()) return;
  isCalculate = true;
  Game* owner = GetGame();
  if (!owner) return;
  HapticFeedback::Generate(UIFeedbackType::ImpactLight);
  const engine::GameObject* other = collision.gameObject;
  if (other && other->GetName().find("Basket") != std::string::npos) {
    owner->Burst(GetTransform()->GetPosition());
    owner->OnScore(isFood ? 1 : -1);
    Delete();
    GetGameObject()->SetActive(false);
    return;
  }
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(isFood ? SoundIDs::SFX_IMPACT_SQUISHY_1 : SoundIDs::SFX_IMPACT_HARD_2);
  StartRoutine(ShrinkAway());
}

engine::Routine FoodItem::ShrinkAway() {
  co_await engine::WaitForSeconds{MISS_LINGER};
  // Not to zero: a collider of no size upsets the contact tests.
  engine::Tweens::Scale(GetTransform(), 0.05f, SHRINK_TIME).SetEase(engine::Ease::InQuad);
  co_await engine::WaitForSeconds{SHRINK_TIME};
  Delete();
}

}  // namespace ReviewGame

DW_REGISTER_COMPONENT(ReviewGame::FoodItem, "ReviewGame.FoodItem") {
  t.Base<ReviewGame::GameItem>();
  t.Field("isFood", &ReviewGame::FoodItem::isFood);
  t.Field("isCalculate", &ReviewGame::FoodItem::isCalculate);
}
