/*
 * Reports a piece's fall to the game, checking its world height after the framework's item update;
 * a height of exactly -10 still counts as in play.
 */
#include "src/games/PopCornGame/PopCornGame.h"

namespace PopCornGame {

void PopCornItem::UpdateGame(float dt) {
  ItemBase::UpdateGame(dt);
  if (GetTransform()->GetPosition().y >= Game::LOSE_HEIGHT) return;
  if (Game* owner = GetGame()) owner->OnSetLose();
}

}  // namespace PopCornGame

DW_REGISTER_COMPONENT(PopCornGame::PopCornItem, "PopCornGame.PopCornItem") {
  t.Base<PopCornGame::GameItem>();
  t.Field("objName", &PopCornGame::PopCornItem::objName);
}
