/*
 * Turns pointer events on a flavour button into pour state held by the game. A press writes the
 * colour, the hold flag and the flavour id, which Game::UpdateGame and OnAddCreamPie read on later
 * frames to lay dollops. A release clears only the hold flag, so the last flavour stays set.
 */
#include "src/audio/audio.h"
#include "src/games/CreamGame/CreamGame.h"

namespace CreamGame {

void ButtomItem::Fire(const char* trigger) {
  if (engine::Animator* anim = _anim.Get()) anim->SetTrigger(trigger);
}

engine::Color ButtomItem::FlavourColor() const {
  engine::GameObject* cap = display.Get();
  auto* renderer = cap ? cap->GetComponent<engine::MeshRenderer>() : nullptr;
  const engine::Material* material = renderer ? renderer->GetSharedMaterial() : nullptr;
  return material ? material->GetColor("_Color") : engine::Color::White();
}

void ButtomItem::OnTouch() {
  Game* owner = GetGame();
  if (!owner || IsDeleted() || !owner->IsRunning() || owner->isChecking) return;
  owner->currentColor = FlavourColor();
  owner->SetIsHold(true);
  // The latest press wins: if a second button goes down while the first is held, the id changes
  // and the first button's release no longer stops the pour.
  owner->CurrentButtonID = ButtonID;
  Fire("active");
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlayRandomSFX(SoundIDs::SFX_ICE_POUR_1, SoundIDs::SFX_ICE_POUR_2);
}

void ButtomItem::OnOut() {
  Game* owner = GetGame();
  if (!owner) return;
  // A mouse passing over another button sends it an exit; only the held
  // button's release or exit stops the pour.
  if (owner->IsHold() && owner->CurrentButtonID == ButtonID) {
    owner->SetIsHold(false);
    if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(SoundIDs::SFX_POP_BUBBLE_1);
  }
  Fire("idle");
}

}  // namespace CreamGame

DW_REGISTER_COMPONENT(CreamGame::ButtomItem, "CreamGame.ButtomItem") {
  using CreamGame::ButtomItem;
  t.Base<CreamGame::GameItem>();
  t.Field("display", &ButtomItem::display);
  t.Field("ButtonID", &ButtomItem::ButtonID);
  t.Field("_anim", &ButtomItem::_anim);
  t.Method("OnTouch", &ButtomItem::OnTouch);
  t.Method("OnOut", &ButtomItem::OnOut);
}
