/*
 * Moves an item by its logical box and animates its art separately. BeginGame must run before the
 * first Move, since it sets the size the corners are built from. UpdateFall then feeds each
 * frame's swing and drop through Move, which keeps the corners and the object's local position in
 * step. The tweens scale look and leave min and max alone.
 */
#include <cmath>

#include "engine/physics/physics.h"
#include "src/games/CatchThemGame/CatchThemGame.h"

namespace CatchThemGame {

namespace {
constexpr float POP_TIME = 0.18f;     // seconds the art takes to grow in at spawn
constexpr float POP_FROM = 0.35f;     // the art's scale when it appears
constexpr float SQUASH_TIME = 0.12f;  // seconds each half of the landing squash
}  // namespace

void StackItem::Awake() { animator_ = GetComponent<engine::Animator>(); }

void StackItem::BeginGame() {
  ItemBase::BeginGame();
  disappeared_ = false;
  if (engine::BoxCollider* box = GetComponent<engine::BoxCollider>()) {
    const engine::Vector3 scale = GetTransform()->GetLocalScale();
    size = {std::abs(box->size.x * scale.x), std::abs(box->size.y * scale.y)};
  } else {
    size = {0, 0};
  }
  slideTime = 0;
  position = {0, 0};
  lastSlideX = 0;
}

void StackItem::Move(engine::Vector2 offset) {
  position += offset;
  min = {position.x - size.x * 0.5f, position.y};
  max = {position.x + size.x * 0.5f, position.y + size.y};
  GetTransform()->SetLocalPosition({position.x, position.y, 0.0f});
}

float StackItem::Swing(float time, float range) {
  // fmod keeps the sign of time, so negative phases are lifted into 0 to 2. With range 2, phase
  // 0.25 gives -1.5 and phase 0.75 gives 1.5; both formulas give 0 at p 0.5, so the swing has no
  // jump there.
  float t = std::fmod(time, 2.0f);
  if (t < 0) t += 2.0f;
  const float p = 1.0f - std::abs(t - 1.0f);
  if (p < 0.5f) return range * (4.0f * p * p - 1.0f);
  return range * (2.0f * p - 1.0f) * (3.0f - 2.0f * p);
}

void StackItem::UpdateFall(float dt) {
  slideTime += slidePingPongSpeed * dt;
  const float s = Swing(slideTime, slidePingPongRange);
  // Only the change in swing is applied, so a sideways shift made by the stack's check is kept.
  Move({s - lastSlideX, -fallSpeed * dt});
  lastSlideX = s;
}

void StackItem::Disappear() {
  // Set first so that CheckFallingItem ignores the item while the clip plays.
  disappeared_ = true;
  if (engine::Animator* anim = animator_.Get()) {
    anim->SetTrigger("Disappear");
    return;
  }
  Delete();
}

void StackItem::PopIn() {
  engine::Transform* art = look.Get();
  if (!art) return;
  engine::Tweens::Kill(art);
  art->SetLocalScale({POP_FROM, POP_FROM, POP_FROM});
  engine::Tweens::Scale(art, 1.0f, POP_TIME).SetEase(engine::Ease::OutBack);
}

void StackItem::Squash() {
  engine::Transform* art = look.Get();
  if (!art) return;
  engine::Tweens::Kill(art);
  // The killed pop may have stopped partway, so the squash starts from full scale.
  art->SetLocalScale({1.0f, 1.0f, 1.0f});
  engine::Tweens::Scale(art, engine::Vector3{1.18f, 0.7f, 1.18f}, SQUASH_TIME)
      .SetEase(engine::Ease::OutQuad)
      .OnComplete([ref = engine::Ref<engine::Transform>(art)] {
        // The art may be gone when the first half ends, hence the Ref.
        if (engine::Transform* t = ref.Get()) engine::Tweens::Scale(t, 1.0f, SQUASH_TIME).SetEase(engine::Ease::OutBack);
      });
}

}  // namespace CatchThemGame

DW_REGISTER_COMPONENT(CatchThemGame::StackItem, "CatchThemGame.StackItem") {
  using CatchThemGame::StackItem;
  t.Base<CatchThemGame::GameItem>();
  t.Field("isHarmful", &StackItem::isHarmful);
  t.Field("look", &StackItem::look);
  t.Field("fallSpeed", &StackItem::fallSpeed);
  t.Field("slidePingPongRange", &StackItem::slidePingPongRange);
  t.Field("slidePingPongSpeed", &StackItem::slidePingPongSpeed);
  t.Method("Disappear", &StackItem::Disappear);
}
