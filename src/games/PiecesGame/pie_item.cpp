/*
 * Gives a piece its look, sound and haptics for each stage of its life. The game decides when a
 * stage begins and calls the matching method; no slot or rule is changed here.
 */
#include "src/audio/audio.h"
#include "src/core/utils/utils.h"
#include "src/games/PiecesGame/PiecesGame.h"

namespace PiecesGame {

namespace {
void Play(SoundIDs id) {
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}
}  // namespace

// The animator is optional: without one the trigger is skipped, while sound and haptics still
// play.
void PieItem::Fire(const char* trigger) {
  if (engine::Animator* anim = _anim.Get()) anim->SetTrigger(trigger);
}

// The highlight lit here is switched off by the game's DropRoutine, not by OnDrop.
void PieItem::OnWaiting() {
  if (engine::GameObject* light = objFakeLight.Get()) light->SetActive(true);
  Fire("waiting");
}

void PieItem::OnDrop() {
  Fire("drop");
  Play(SoundIDs::SFX_WHOOP_SMALL_4);
}

void PieItem::OnCorrect() {
  Fire("correct");
  Play(SoundIDs::SFX_IMPACT_SQUISHY_2);
  HapticFeedback::Generate(UIFeedbackType::ImpactHeavy);
}

void PieItem::OnWrong() {
  Fire("wrong");
  Play(SoundIDs::SFX_IMPACT_HARD_1);
  HapticFeedback::Generate(UIFeedbackType::ImpactHeavy);
}

}  // namespace PiecesGame

// currentPos and canOver are described here so that content can set them per piece.
DW_REGISTER_COMPONENT(PiecesGame::PieItem, "PiecesGame.PieItem") {
  t.Base<PiecesGame::GameItem>();
  t.Field("objFakeLight", &PiecesGame::PieItem::objFakeLight);
  t.Field("_anim", &PiecesGame::PieItem::_anim);
  t.Field("currentPos", &PiecesGame::PieItem::currentPos);
  t.Field("canOver", &PiecesGame::PieItem::canOver);
  t.Method("OnWaiting", &PiecesGame::PieItem::OnWaiting);
  t.Method("OnDrop", &PiecesGame::PieItem::OnDrop);
  t.Method("OnCorrect", &PiecesGame::PieItem::OnCorrect);
}
