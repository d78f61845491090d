/*
 * Turns trigger contacts into a lit or dark line and reports the change to the game. Enter and
 * Exit keep listName free of duplicates, so its size is the number of distinct names inside, and
 * only the first entry and the last exit reach the game.
 */
#include <algorithm>

#include "src/games/PopCornGame/PopCornGame.h"

namespace PopCornGame {

void LineItem::Awake() { Show(false); }

void LineItem::OnTriggerEnter(engine::Collider* other) {
  if (other && other->GetGameObject()) Enter(other->GetGameObject()->GetName());
}

void LineItem::OnTriggerExit(engine::Collider* other) {
  if (other && other->GetGameObject()) Exit(other->GetGameObject()->GetName());
}

void LineItem::Enter(const std::string& name) {
  if (std::find(listName.begin(), listName.end(), name) != listName.end()) return;
  Show(true);
  listName.push_back(name);
  // The name is already stored here, so GetCorrect is true for this line while the game handles
  // the call.
  if (listName.size() == 1)
    if (Game* owner = GetGame()) owner->OnCheckCorrect();
}

void LineItem::Exit(const std::string& name) {
  // An empty line is already dark, so a stray exit must not reach SetCancel again.
  if (listName.empty()) return;
  if (auto found = std::find(listName.begin(), listName.end(), name); found != listName.end()) listName.erase(found);
  if (!listName.empty()) return;
  Show(false);
  if (Game* owner = GetGame()) owner->SetCancel();
}

void LineItem::Show(bool lit) {
  if (engine::MeshRenderer* renderer = render.Get())
    if (engine::Material* material = renderer->GetMaterial()) material->SetColor("_Color", lit ? activeColor : inActiveColor);
  if (engine::GameObject* glow = objGlow.Get()) glow->SetActive(lit);
}

}  // namespace PopCornGame

DW_REGISTER_COMPONENT(PopCornGame::LineItem, "PopCornGame.LineItem") {
  using PopCornGame::LineItem;
  t.Base<PopCornGame::GameItem>();
  t.Field("render", &LineItem::render);
  t.Field("objGlow", &LineItem::objGlow);
  t.Field("activeColor", &LineItem::activeColor);
  t.Field("inActiveColor", &LineItem::inActiveColor);
}
