/*
 * Turns an item's first scoring contact into points, a burst and a sound, then removes the item.
 * The trigger and collision handlers share canScore: whichever runs first clears it, and the other
 * then does nothing. Points go to the owning game's OnScore.
 */
#include <algorithm>
#include <cmath>

#include "src/audio/audio.h"
#include "src/games/FruitForecastGame/FruitForecastGame.h"

namespace FruitForcecastGame {

namespace {
// Seconds a burst lives; longer than any of the packaged bursts.
constexpr float BURST_TIME = 1.5f;

void Play(SoundIDs id) {
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}
}  // namespace

void DropItem::OnTriggerEnter(engine::Collider* /*other*/) {
  Game* owner = GetGame();
  if (!canScore || !owner) return;
  canScore = false;
  Burst(catchEffect, GetTransform()->GetPosition());
  if (SoundSystem* sounds = SoundSystem::Instance()) {
    if (isPoop) sounds->PlaySFX(SoundIDs::SFX_IMPACT_SQUISHY_1);
    else sounds->PlayRandomSFX(SoundIDs::SFX_COLLECT_ITEM_1, SoundIDs::SFX_COLLECT_ITEM_4);
  }
  owner->OnScore(isPoop ? -1 : 1);
  Delete();
  engine::Destroy(GetGameObject());
}

void DropItem::OnCollisionEnter(const engine::Collision& collision) {
  Game* owner = GetGame();
  if (!canScore || !owner) return;
  // The item stays in the scene for LANDED_TIME and may still roll into the basket's trigger; with
  // the flag cleared that no longer counts.
  canScore = false;
  engine::Vector3 at = GetTransform()->GetPosition();
  // The first contact point puts the burst on the touched surface; without contacts it appears at
  // the item's own position.
  if (!collision.contacts.empty()) at = collision.contacts.front().point;
  Burst(landEffect, at);
  Play(isPoop ? SoundIDs::SFX_IMPACT_SOFT_1 : SoundIDs::SFX_IMPACT_SQUISHY_2);
  if (isPoop) owner->OnScore(1);
  // Shrinks away over its last moments instead of vanishing.
  engine::Tweens::Scale(GetTransform(), 0.0f, LANDED_TIME * 0.6f).SetDelay(LANDED_TIME * 0.4f).SetEase(engine::Ease::InBack);
  // The tween's 0.4 s delay and 0.6 s shrink add up to this 1 s lifetime.
  engine::Destroy(GetGameObject(), LANDED_TIME);
}

float DropItem::GetRadius() const {
  const auto* sphere = GetComponent<engine::SphereCollider>();
  if (!sphere) return 0.0f;
  const engine::Vector3 s = GetTransform()->GetLossyScale();
  // The largest axis scale decides, whatever its sign: a radius of 0.5 under scale (1, -2, 1)
  // gives 1.
  return sphere->radius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
}

void DropItem::Burst(const engine::AssetRef<engine::Prefab>& effect, engine::Vector3 at) const {
  if (!effect) return;
  // The burst hangs under the item's parent, not the item, so it outlives the item's removal.
  engine::GameObject* burst = engine::Instantiate(effect.Get(), GetTransform()->GetParent());
  if (!burst) return;
  burst->GetTransform()->SetPosition(at);
  engine::Destroy(burst, BURST_TIME);
}

}  // namespace FruitForcecastGame

DW_REGISTER_COMPONENT(FruitForcecastGame::DropItem, "FruitForcecastGame.DropItem") {
  t.Base<FruitForcecastGame::GameItem>();
  t.Field("isPoop", &FruitForcecastGame::DropItem::isPoop);
  t.Field("canScore", &FruitForcecastGame::DropItem::canScore);
  t.Field("catchEffect", &FruitForcecastGame::DropItem::catchEffect);
  t.Field("landEffect", &FruitForcecastGame::DropItem::landEffect);
}
