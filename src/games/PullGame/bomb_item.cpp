/*
 * Sets a bomb off by the name of what it touches and pushes the bodies around it once. A candy
 * leads to OnExplode with destruction and then to a loss; another bomb or the goal leads to the
 * push alone, and other contacts only pulse the game. The bomb lives on briefly after exploding,
 * so willexplode stops later contacts from setting it off again.
 */
#include <algorithm>
#include <vector>

#include "src/games/PullGame/PullGame.h"

namespace PullGame {

void BombItem::OnCollisionEnter(const engine::Collision& collision) {
  Game* game = GetGame();
  if (!game || willexplode) return;
  game->Pulse();
  engine::GameObject* other = collision.gameObject;
  if (CandyItem::NameHas(other, "candy")) {
    OnExplode(true);
    SetLose();
  } else if (CandyItem::NameHas(other, "bomb") || CandyItem::NameHas(other, "end")) {
    OnExplode(false);
  }
}

void BombItem::OnExplode(bool isDestroy) {
  willexplode = true;
  Game* game = GetGame();
  const engine::Vector3 centre = GetTransform()->GetPosition();
  if (engine::GameObject* effect = objExplode.Get()) {
    // Under the game, so it stays in the level's scene and outlives the bomb.
    effect->GetTransform()->SetParent(game ? game->GetTransform() : nullptr, true);
    effect->SetActive(true);
    engine::Destroy(effect, EFFECT_LIFE);
  }
  std::vector<engine::Rigidbody*> pushed;
  for (engine::Collider* collider : engine::Physics::OverlapSphere(centre, radius)) {
    engine::Rigidbody* body = collider->GetAttachedRigidbody();
    // A body with several colliders can turn up more than once in the overlap; the list gives it
    // one push and one destroy.
    if (!body || std::find(pushed.begin(), pushed.end(), body) != pushed.end()) continue;
    pushed.push_back(body);
    body->AddExplosionForce(power, centre, radius, UPWARDS_MODIFIER);
    engine::GameObject* object = body->GetGameObject();
    if (!isDestroy || !CandyItem::NameHas(object, "candy")) continue;
    // Shrink and destroy share the same 0.4 seconds, so the candy goes as its scale reaches zero.
    engine::Tweens::Scale(object->GetTransform(), 0.0f, CANDY_SHRINK_TIME);
    engine::Destroy(object, CANDY_SHRINK_TIME);
  }
  engine::Tweens::Scale(GetTransform(), 0.0f, BOMB_SHRINK_TIME);
  // The destroy waits 0.2 seconds against a shrink of 0.1, so the tween can finish first.
  engine::Destroy(GetGameObject(), BOMB_LIFE);
  if (game) {
    game->Play(SoundIDs::SFX_IMPACT_HARD_1);
    game->Shake(0.4f);
  }
}

}  // namespace PullGame

DW_REGISTER_COMPONENT(PullGame::BombItem, "PullGame.BombItem") {
  using PullGame::BombItem;
  t.Base<PullGame::GameItem>();
  t.Field("objExplode", &BombItem::objExplode);
  t.Field("radius", &BombItem::radius);
  t.Field("power", &BombItem::power);
}
