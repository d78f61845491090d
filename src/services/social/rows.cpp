/*
 * Fills, reuses and places the rows of the social lists, and drives the gift badge and the message
 * notice. A pool row is free while its game object is inactive: GetItem hands it out, the caller
 * fills and activates it, LayOut stacks the active rows, and ResetFriendItems frees them all for
 * the next filling.
 */
#include <algorithm>
#include <vector>

#include "src/services/social/social.h"

namespace Plimsa {

namespace {

// Byte offsets where a UTF-8 character starts, after the first one.
std::vector<std::size_t> CharacterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  // Bytes of the form 10xxxxxx continue a character, so others start one. "aéb" is 61 C3 A9 62 and
  // gives 1 and 3.
  for (std::size_t i = 1; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

std::string ShortenedTo(const std::string& text, std::size_t end) {
  // Spaces before the cut go too: "Ann Lee" cut at 4 becomes "Ann" and the ellipsis.
  std::string shown = text.substr(0, end);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown + GiftFriendItem::ELLIPSIS;
}

}  // namespace

void GiftFriendItem::OnButtonPressed() {
  if (ButtonCallback) ButtonCallback(this);
}

void GiftFriendItem::ShowName(const std::string& name) {
  fullName_ = name;
  engine::Text* label = PlayerName.Get();
  if (!label) return;
  // Rows are reused, so fonts from an earlier call would pile up.
  label->fallbackFonts.clear();
  for (const std::string& font : nameFallbackFonts) label->fallbackFonts.push_back({font, 0});
  // Names are never markup: a "<color=...>" in a name shows as typed.
  label->richText = false;
  label->text = name;
  const auto* rect = label->GetGameObject()->GetComponent<engine::RectTransform>();
  if (!rect || name.empty()) return;
  const float width = rect->GetRect().width;
  // Measures by putting the text into the label, so the label holds the last try afterwards and
  // has to be set once more after the search.
  auto fits = [&](const std::string& shown) {
    label->text = shown;
    return label->GetPreferredSize().x <= width;
  };
  if (fits(name)) return;
  // The longest start that fits with the ellipsis; at worst the first character.
  const std::vector<std::size_t> starts = CharacterStarts(name);
  // lo counts the characters known to fit, hi those that still might. mid rounds up, so it is at
  // least 1 and lo = mid always moves on. With 5 starts mid is 3; if that fits and 4 does not, the
  // cut falls at starts[2], after three characters.
  std::size_t lo = 0, hi = starts.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo + 1) / 2;
    if (fits(ShortenedTo(name, starts[mid - 1]))) lo = mid;
    else hi = mid - 1;
  }
  if (starts.empty()) label->text = name;  // one character: nothing to take away
  else label->text = ShortenedTo(name, starts[std::max<std::size_t>(lo, 1) - 1]);
}

GiftFriendItem* RowPool::GetItem(GiftFriendItem* itemTemplate, engine::Transform* content) {
  // Rows destroyed with their view go first, as the loop below dereferences each one left.
  std::erase_if(poolItems_, [](const engine::Ref<GiftFriendItem>& row) { return !row.Get(); });
  // The row stays free until the caller activates it; a second call before that returns the same
  // row.
  for (const auto& row : poolItems_)
    if (!row->GetGameObject()->IsActiveSelf()) return row.Get();
  if (!itemTemplate || !content) return nullptr;
  GiftFriendItem* row = engine::Instantiate(itemTemplate, content);
  if (!row) return nullptr;
  row->GetGameObject()->SetActive(false);
  // Bound in code: a wired call in the template would name the template's row.
  if (engine::GameObject* action = row->button.Get()) {
    if (auto* click = action->GetComponent<engine::Button>()) {
      // Added once, when the row is made. The row is looked up at the click, so a destroyed one is
      // passed over, and reuse only needs a new ButtonCallback.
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
    // Heights 40 and 30 with spacing 5 put the rows at 0 and -45, and a third at -80.
    rect->SetAnchoredPosition({rect->anchoredPosition.x, -y});
    y += rect->sizeDelta.y + spacing;
  }
}

void GiftBadge::Update() {
  Messenger* messenger = Messenger::Instance();
  int count = messenger ? messenger->GiftCount() : 0;
  // Runs each frame, but touches the badge and label only when the count changes.
  if (count == shown_) return;
  shown_ = count;
  if (badge) badge->SetActive(count > 0);
  // 99 shows as "99", 100 as "99+".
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
  t.Field("nameFallbackFonts", &GiftFriendItem::nameFallbackFonts);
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
