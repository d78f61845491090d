/*
 * Keeps a peg's donuts in a vector whose back is the top, and passes clicks on to the game.
 * ReOrderDonut fills the stack from the hierarchy; after that the game changes it through
 * RemoveDonut and AddDonut, which leave the visible movement to the game's tweens.
 */
#include <algorithm>

#include "src/games/DonutColorGame/DonutColorGame.h"

namespace DonutColorGame {

void BobItem::ReOrderDonut() {
  if (_listDonuts.empty() && donutNode) {
    std::vector<DonutItem*> found = donutNode->GetGameObject()->GetComponentsInChildren<DonutItem>(true);
    for (auto it = found.rbegin(); it != found.rend(); ++it) _listDonuts.emplace_back(*it);
  }
  const engine::Vector3 peg = GetTransform()->GetPosition();
  // The fourth donut, i = 3, stands at 2.3 + 2.3 * 3 = 9.2.
  for (size_t i = 0; i < _listDonuts.size(); ++i)
    if (DonutItem* donut = _listDonuts[i].Get())
      donut->GetTransform()->SetPosition({peg.x, START_POS_Y + DETAL_POS_Y * static_cast<float>(i), peg.z});
}

void BobItem::OnClickMe() {
  if (Game* owner = GetGame()) owner->OnTapID(BobID);
}

DonutItem* BobItem::GetDonut() const { return _listDonuts.empty() ? nullptr : _listDonuts.back().Get(); }

void BobItem::AddDonut(DonutItem* donut) {
  if (!donut) return;
  _listDonuts.emplace_back(donut);
  // Lifts measure their height in the parent's frame: a donut belongs to
  // the node of the peg it stands on.
  if (engine::Transform* node = donutNode.Get()) donut->GetTransform()->SetParent(node, true);
}

void BobItem::RemoveDonut() {
  if (!_listDonuts.empty()) _listDonuts.pop_back();
}

std::vector<int> BobItem::GetColors() const {
  std::vector<int> colors;
  colors.reserve(_listDonuts.size());
  // A reference that no longer resolves gives no colour but still counts in GetDonutCount.
  for (const engine::Ref<DonutItem>& donut : _listDonuts)
    if (const DonutItem* d = donut.Get()) colors.push_back(d->ColorID);
  return colors;
}

bool BobItem::IsCorrect() const { return DonutColorGame::IsCorrect(GetColors()); }

void BobItem::OnShowEffect(bool isOn) {
  engine::Animator* anim = _animation.Get();
  if (!anim) return;
  anim->SetEnabled(isOn);
  // Deactivating the peg's own object would hide the peg along with its effect.
  if (anim->GetGameObject() != GetGameObject()) anim->GetGameObject()->SetActive(isOn);
}

}  // namespace DonutColorGame

// The stack is not a content field, because ReOrderDonut collects it.
DW_REGISTER_COMPONENT(DonutColorGame::BobItem, "DonutColorGame.BobItem") {
  using DonutColorGame::BobItem;
  t.Base<DonutColorGame::GameItem>();
  t.Field("BobID", &BobItem::BobID);
  t.Field("_animation", &BobItem::_animation);
  t.Field("donutNode", &BobItem::donutNode);
  t.Method("OnClickMe", &BobItem::OnClickMe);
}
