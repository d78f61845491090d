/*
 * Keeps the caught items as a column that slides along x and settles what happens to the item
 * falling toward it. Move changes offsetX, and CheckFallingItem adds that offset to each stacked
 * box before comparing it with the falling one. The outcome goes to the game through SetState, and
 * a catch passes through Attach, which makes the item the new top for the next check.
 */
#include <algorithm>

#include "src/audio/audio.h"
#include "src/core/utils/utils.h"
#include "src/games/CatchThemGame/CatchThemGame.h"

namespace CatchThemGame {

namespace {
void PlayRandom(SoundIDs from, SoundIDs to) {
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlayRandomSFX(from, to);
}
}  // namespace

void Stack::Attach(StackItem* item) {
  if (!item) return;
  item->GetTransform()->SetParent(GetTransform(), true);
  // position is still in the item root's frame here: with offsetX 1.5, an item caught at x 1.2
  // gets -0.3 in the stack.
  item->Move({-offsetX, 0.0f});
  items.emplace_back(item);
}

void Stack::Move(float dx) {
  // offsetRange must not be negative, or the clamp's bounds cross. Movement past the end is
  // dropped: 1.8 plus 0.5 with range 2 gives 2.
  offsetX = std::clamp(offsetX + dx, -offsetRange, offsetRange);
  engine::Transform* t = GetTransform();
  engine::Vector3 p = t->GetLocalPosition();
  p.x = offsetX;
  t->SetLocalPosition(p);
}

StackItem* Stack::Top() const {
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (StackItem* item = it->Get()) return item;
  return nullptr;
}

bool Stack::Extent(float& left, float& right) const {
  bool any = false;
  for (const engine::Ref<StackItem>& ref : items) {
    const StackItem* s = ref.Get();
    if (!s) continue;
    left = any ? std::min(left, s->min.x) : s->min.x;
    right = any ? std::max(right, s->max.x) : s->max.x;
    any = true;
  }
  return any;
}

void Stack::CheckFallingItem(StackItem* f) {
  if (!f || f->HasDisappeared()) return;
  Game* game = f->GetGame();
  // Once the item is caught, lost or has lost the level it is settled: going
  // on would settle it twice (a second reset would spawn a second item).
  auto settled = [game] { return !game || !game->IsRunning() || game->state == Game::State::LOSE; };
  int k = 0;
  for (auto it = items.rbegin(); it != items.rend(); ++it, ++k) {
    const StackItem* s = it->Get();
    if (!s) continue;
    const float a = std::min(f->max.y, s->max.y) - std::max(f->min.y, s->min.y);
    if (a <= 0) continue;
    const float sMin = s->min.x + offsetX, sMax = s->max.x + offsetX;
    const float c = std::min(f->max.x, sMax) - std::max(f->min.x, sMin);
    if (c <= 0) continue;
    if (a > c) {
      // Side contact: drawn toward s by the overlap, so a corner clip lands
      // once the horizontal overlap outgrows the vertical one.
      const float right = sMax - f->min.x, left = f->max.x - sMin;
      // With s spanning -1 to 1 and f 0.8 to 1.8, c is 0.2; if a is 0.3, f moves left by 0.2 and c
      // becomes 0.4, wide enough to land on a later check.
      if (right > left) f->Move({left, 0.0f});
      else f->Move({-right, 0.0f});
      if (f->isHarmful && game) {
        game->SetState(Game::State::LOSE);
        return;
      }
      continue;
    }
    const float up = s->max.y - f->min.y, down = f->max.y - s->min.y;
    // f lies mostly below s, so it is pushed down until its top meets s's bottom, and the lower
    // items are still tested.
    if (up > down) {
      f->Move({0.0f, -down});
      continue;
    }
    f->Move({0.0f, up});
    if (f->isHarmful) {
      PlayRandom(SoundIDs::SFX_IMPACT_SQUISHY_1, SoundIDs::SFX_IMPACT_SQUISHY_3);
      HapticFeedback::Generate(UIFeedbackType::ImpactHeavy);
      if (game) game->SetState(Game::State::LOSE);
      return;
    }
    if (k == 0) {
      // Attach appends to items, which can invalidate the loop's iterator, so this branch must
      // return without another step.
      Attach(f);
      f->Squash();
      PlayRandom(SoundIDs::SFX_COLLECT_ITEM_1, SoundIDs::SFX_COLLECT_ITEM_4);
      HapticFeedback::Generate(UIFeedbackType::ImpactLight);
      if (game) {
        game->Burst(game->catchEffect, f->GetTransform()->GetPosition());
        game->SetState(Game::State::SWITCH_ITEM);
      }
      return;
    }
    f->Disappear();
    PlayRandom(SoundIDs::SFX_IMPACT_SOFT_1, SoundIDs::SFX_IMPACT_SOFT_1);
    if (game) game->SetState(Game::State::ITEM_RESET);
    return;
  }
  if (settled() || f->min.y > 0) return;
  if (f->isHarmful) {
    PlayRandom(SoundIDs::SFX_IMPACT_SQUISHY_1, SoundIDs::SFX_IMPACT_SQUISHY_3);
    // The position is read before Disappear, which deletes an item that has no animator.
    if (game) game->Burst(game->splatEffect, f->GetTransform()->GetPosition());
    f->Disappear();
    if (game) game->SetState(Game::State::SWITCH_ITEM);
    return;
  }
  PlayRandom(SoundIDs::SFX_IMPACT_SOFT_1, SoundIDs::SFX_IMPACT_SOFT_1);
  if (game) game->Burst(game->missEffect, f->GetTransform()->GetPosition());
  f->Disappear();
  if (game) game->SetState(Game::State::ITEM_RESET);
}

}  // namespace CatchThemGame

DW_REGISTER_COMPONENT(CatchThemGame::Stack, "CatchThemGame.Stack") {
  t.Field("offsetRange", &CatchThemGame::Stack::offsetRange);
}
