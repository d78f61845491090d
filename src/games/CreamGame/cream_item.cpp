/*
 * Moves a slot's landing mark out along local z, so the slot's own turn swings it round the axis.
 */
#include "src/games/CreamGame/CreamGame.h"

namespace CreamGame {

void CreamItem::SetRadius(float rad) {
  if (engine::Transform* t = tfDisplay.Get()) t->SetLocalPosition({0.0f, 0.0f, rad});
}

}  // namespace CreamGame

DW_REGISTER_COMPONENT(CreamGame::CreamItem, "CreamGame.CreamItem") {
  t.Base<CreamGame::GameItem>();
  t.Field("tfDisplay", &CreamGame::CreamItem::tfDisplay);
}
