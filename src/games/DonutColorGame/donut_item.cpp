/*
 * Forwards the lifted and resting states to the donut's animator as triggers; a donut without an
 * animator plays on without the motion.
 */
#include "src/games/DonutColorGame/DonutColorGame.h"

namespace DonutColorGame {

void DonutItem::OnActive() {
  if (engine::Animator* anim = _anim.Get()) anim->SetTrigger("active");
}

void DonutItem::OnIdle() {
  if (engine::Animator* anim = _anim.Get()) anim->SetTrigger("idle");
}

}  // namespace DonutColorGame

DW_REGISTER_COMPONENT(DonutColorGame::DonutItem, "DonutColorGame.DonutItem") {
  using DonutColorGame::DonutItem;
  t.Base<DonutColorGame::GameItem>();
  t.Field("_anim", &DonutItem::_anim);
  t.Field("ColorID", &DonutItem::ColorID);
}
