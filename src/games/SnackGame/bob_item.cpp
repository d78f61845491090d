/*
 * Topples an item when its first contact is with the field.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "src/games/SnackGame/SnackGame.h"

namespace SnackGame {

void BobItem::OnCollisionEnter(const engine::Collision& collision) {
  if (isCollect) return;
  // Set before the other object is looked at, so a first contact with anything else uses up the
  // chance to topple.
  isCollect = true;
  if (!collision.gameObject) return;
  std::string name = collision.gameObject->GetName();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name.find("wall") == std::string::npos) return;
  if (engine::Animator* anim = _anim.Get()) anim->SetTrigger("fall");
}

}  // namespace SnackGame

DW_REGISTER_COMPONENT(SnackGame::BobItem, "SnackGame.BobItem") {
  t.Field("_anim", &SnackGame::BobItem::_anim);
  t.Field("isCollect", &SnackGame::BobItem::isCollect);
}
