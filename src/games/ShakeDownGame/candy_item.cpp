/*
 * Scores a candy once when it drops below OUT_Y, then shrinks and destroys it, and plays a clink
 * for hard hits. isDone separates the two phases: once set, the candy neither scores nor clinks.
 */
#include "src/games/ShakeDownGame/ShakeDownGame.h"

namespace ShakeDownGame {

namespace {
// Seconds between two clinks of any candies, so a pour does not roar.
constexpr float CLINK_INTERVAL = 0.12f;
// Shared by all candies; the negative start lets a clink at time 0 through.
float lastClink = -1.0f;
}  // namespace

void CandyItem::UpdateGame(float /*dt*/) {
  if (isDone || GetTransform()->GetPosition().y >= OUT_Y) return;
  // The candy lives on for DESTROY_DELAY and would score again in later updates without this.
  isDone = true;
  if (const engine::Prefab* effect = burst.Get()) {
    if (engine::GameObject* made = engine::Instantiate(effect)) {
      made->GetTransform()->SetPosition(GetTransform()->GetPosition());
      engine::Destroy(made, 2.0f);
    }
  }
  engine::Tweens::Scale(GetTransform(), 0.0f, DESTROY_DELAY).SetEase(engine::Ease::InBack);
  engine::Destroy(GetGameObject(), DESTROY_DELAY);
  if (Game* owner = GetGame()) owner->OnScore(1);
}

void CandyItem::OnCollisionEnter(const engine::Collision& collision) {
  if (isDone || glm::length(collision.relativeVelocity) < CLINK_SPEED) return;
  const float now = engine::Time::GetTime();
  // A stored time later than now, as after a clock restart, does not silence the clink.
  if (now >= lastClink && now - lastClink < CLINK_INTERVAL) return;
  lastClink = now;
  Game::PlayRandomSound(sfxClink, sfxClinkLast);
}

}  // namespace ShakeDownGame

DW_REGISTER_COMPONENT(ShakeDownGame::CandyItem, "ShakeDownGame.CandyItem") {
  t.Base<ShakeDownGame::GameItem>();
  t.Field("isDone", &ShakeDownGame::CandyItem::isDone);
  t.Field("burst", &ShakeDownGame::CandyItem::burst);
  t.Field("sfxClink", &ShakeDownGame::CandyItem::sfxClink);
  t.Field("sfxClinkLast", &ShakeDownGame::CandyItem::sfxClinkLast);
}
