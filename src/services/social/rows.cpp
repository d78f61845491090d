#include "src/services/social/social.h"

namespace Plimsa {

void GiftFriendItem::OnButtonPressed() {
  if (ButtonCallback) ButtonCallback(this);
}

GiftFriendItem* RowPool::GetItem(GiftFriendItem* itemTemplate, engine::Transform* content) {
  std::erase_if(poolItems_, [](const engine::Ref<GiftFriendItem>& row) { return !row.Get(); });
  for (const auto& row : poolItems_)
    if (!row->GetGameObject()->IsActiveSelf()) return row.Get();
  if (!itemTemplate || !content) return nullptr;
  GiftFriendItem* row = engine::Instantiate(itemTemplate, content);
  if (!row) return nullptr;
  row->GetGameObject()->SetActive(false);
  // Bound in code: a wired call in the template would name the template's row.
  if (engine::GameObject* action = row->button.Get()) {
    if (auto* click = action->GetComponent<engine::Button>()) {
      engine::Ref<GiftFriendItem> weak(row);
      click->onClick.AddListener([weak](const engine::Value&) {
        if (GiftFriendItem* item = weak.Get()) item->OnButtonPressed();
      });
    }
  }
  poolItems_.emplace_back(row);
  return row;
}

void RowPool::ResetFriendItems() {
  for (const auto& row : poolItems_)
    if (GiftFriendItem* item = row.Get(); item && item->GetGameObject()->IsActiveSelf()) item->GetGameObject()->SetActive(false);
}

void RowPool::LayOut(float spacing) const {
  float y = 0;
  for (const auto& row : poolItems_) {
    GiftFriendItem* item = row.Get();
    if (!item || !item->GetGameObject()->IsActiveSelf()) continue;
    auto* rect = item->GetGameObject()->GetComponent<engine::RectTransform>();
    if (!rect) continue;
    rect->SetAnchoredPosition({rect->anchoredPosition.x, -y});
    y += rect->sizeDelta.y + spacing;
  }
}

void GiftBadge::Update() {
  Messenger* messenger = Messenger::Instance();
  int count = messenger ? messenger->GiftCount() : 0;
  if (count == shown_) return;
  shown_ = count;
  if (badge) badge->SetActive(count > 0);
  if (label) label->text = count > 99 ? "99+" : std::to_string(count);
}

void UIMessageNotify::Awake() { animator_ = GetGameObject()->GetComponent<engine::Animator>(); }

void UIMessageNotify::OnMessageNotify(const std::string& message) {
  if (content) content->text = message;
  if (engine::Animator* animator = animator_.Get()) animator->SetTrigger("Show");
}

DW_REGISTER_COMPONENT(GiftFriendItem, "GiftFriendItem") {
  t.Field("PlayerName", &GiftFriendItem::PlayerName);
  t.Field("Avatar", &GiftFriendItem::Avatar);
  t.Field("button", &GiftFriendItem::button);
  t.Field("itemID", &GiftFriendItem::itemID);
  t.Method("OnButtonPressed", &GiftFriendItem::OnButtonPressed);
}

DW_REGISTER_COMPONENT(GiftBadge, "GiftBadge") {
  t.Field("badge", &GiftBadge::badge);
  t.Field("label", &GiftBadge::label);
}

DW_REGISTER_COMPONENT(UIMessageNotify, "UIMessageNotify") {
  t.Field("content", &UIMessageNotify::content);
  t.Method("OnMessageNotify", &UIMessageNotify::OnMessageNotify);
}

}  // namespace Plimsa
