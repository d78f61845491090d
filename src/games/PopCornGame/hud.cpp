/*
 * Switches the countdown display by animator triggers alone and keeps no state of its own. Without
 * an animator both calls do nothing, so the caller needs no check for one.
 */
#include "src/games/PopCornGame/PopCornGame.h"

namespace PopCornGame {

void HUD::StartCheck() {
  engine::Animator* anim = _anim.Get();
  if (!anim) return;
  anim->ResetTrigger("idle");
  anim->SetTrigger("check");
}

void HUD::CancelCheck() {
  engine::Animator* anim = _anim.Get();
  if (!anim) return;
  anim->ResetTrigger("check");
  anim->SetTrigger("idle");
}

}  // namespace PopCornGame

DW_REGISTER_COMPONENT(PopCornGame::HUD, "PopCornGame.HUD") {
  t.Base<UIView>();
  t.Field("_anim", &PopCornGame::HUD::_anim);
  t.Method("StartCheck", &PopCornGame::HUD::StartCheck);
  t.Method("CancelCheck", &PopCornGame::HUD::CancelCheck);
}
