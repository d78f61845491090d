/*
 * Writes points into a score label and floats it upward from its starting height.
 */
#include <string>

#include "src/games/BallDropGame/BallDropGame.h"

namespace BallDropGame {

void PlusItem::OnSetNumber(int score) {
  if (engine::TextMesh* text = lNumber.Get()) text->text = "+" + std::to_string(score);
}

void PlusItem::Start() {
  engine::Transform* t = GetTransform();
  // The label must be placed before this runs: from y 2 it rises to 2.8.
  engine::Tweens::LocalMoveY(t, t->GetLocalPosition().y + RISE, RISE_TIME);
}

}  // namespace BallDropGame

DW_REGISTER_COMPONENT(BallDropGame::PlusItem, "BallDropGame.PlusItem") {
  t.Base<BallDropGame::GameItem>();
  t.Field("lNumber", &BallDropGame::PlusItem::lNumber);
}
