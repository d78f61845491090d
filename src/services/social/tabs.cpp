/*
 * Fills two friend tabs from pooled rows: one lists friends to send a gift to, the other lists
 * received gifts to collect. Both reset their pool, ask FBManager or Messenger for data, and build
 * the rows in a callback that may run after the tab is gone, so callbacks reach the tab through an
 * engine::Ref and test it first. Each row carries its key in itemID and its action in
 * ButtonCallback. The key differs by tab: a user id when gifting, a message id in the inbox. After
 * a fill, ScriptedPicks gets a function that turns a row into a user id.
 */
#include <stdexcept>

#include "src/services/social/social.h"

namespace Plimsa {

namespace {

void ShowAvatar(GiftFriendItem* row, const UserProfilePtr& user) {
  engine::Ref<GiftFriendItem> weakRow(row);
  user->RequestAvatar([weakRow](Utils::Picture picture) {
    // The row may be gone, or reused for someone else, by the time the picture comes.
    if (GiftFriendItem* r = weakRow.Get(); r && r->Avatar) r->Avatar->SetPicture(std::move(picture));
  });
}

}  // namespace

// ---- GiftingTab ------------------------------------------------------------------------

void GiftingTab::Start() {
  // OnEnable does nothing until this flag is set, so an enable that comes before Start does not
  // fill the list a second time.
  isStarted_ = true;
  EnableStep();
}

void GiftingTab::OnEnable() {
  if (isStarted_) EnableStep();
}

void GiftingTab::EnableStep() {
  FBManager* fb = FBManager::Instance();
  bool loggedIn = fb && fb->HasAccessToken();
  if (NotLoginContent) NotLoginContent->SetActive(!loggedIn);
  if (loggedIn) RefreshList();
}

void GiftingTab::RefreshList() {
  // Reset comes before the manager check, so the pool is reset even when no request follows.
  pool_.ResetFriendItems();
  FBManager* fb = FBManager::Instance();
  if (!fb) return;
  engine::Ref<GiftingTab> self(this);
  try {
    fb->RequestFriendList(
        [self](const FriendsList& friends) {
          GiftingTab* tab = self.Get();
          if (!tab) return;
          for (const UserProfilePtr& user : friends) {
            GiftFriendItem* row = tab->pool_.GetItem(tab->ItemTemplate.Get(), tab->Content.Get());
            if (!row) return;
            row->ShowName(user->Name());
            row->itemID = user->Id();
            // The row keeps this callback, so it holds the Ref and looks the tab up at each press;
            // a press after the tab is gone does nothing.
            row->ButtonCallback = [self](GiftFriendItem* item) {
              if (GiftingTab* t = self.Get()) t->OnSendGiftPressed(item);
            };
            // OnSendGiftPressed switches the button off, so a reused row needs it back on.
            if (row->button) row->button->SetActive(true);
            // Must come before ShowAvatar: RequestAvatar answers inside the call when the avatar
            // is already known, and clearing afterwards would wipe that picture.
            if (row->Avatar) row->Avatar->SetPicture(nullptr);
            ShowAvatar(row, user);
            row->GetGameObject()->SetActive(true);
          }
          tab->pool_.LayOut();
          ScriptedPicks::Answer(*tab, tab->pool_, [](const GiftFriendItem& row) { return row.itemID; });
        },
        false);
  } catch (const std::logic_error& e) {
    Logger::Warning(std::string("friends list: ") + e.what(), "[Social]");
  }
}

void GiftingTab::OnSendGiftPressed(GiftFriendItem* item) {
  if (!item) return;
  // Switched off before anything is sent, so the row cannot send a second gift until a refill
  // switches the button on again.
  if (item->button) item->button->SetActive(false);
  FBManager* fb = FBManager::Instance();
  Messenger* messenger = Messenger::Instance();
  if (!fb || !messenger) return;
  std::string text = GIFT_TEXT;
  // GIFT_TEXT has to contain "{0}": without it find gives npos and replace throws
  // std::out_of_range.
  text.replace(text.find("{0}"), 3, fb->GetUserName());
  messenger->SendMessage(fb->GetUserID(), item->itemID, text, GIFT_MESSAGE, Messenger::GIFT);
}

// ---- GiftsInboxTab -------------------------------------------------------------------------

void GiftsInboxTab::Start() {
  isStarted_ = true;
  RefreshList();
}

void GiftsInboxTab::OnEnable() {
  if (isStarted_) RefreshList();
}

void GiftsInboxTab::RefreshList() {
  pool_.ResetFriendItems();
  FBManager* fb = FBManager::Instance();
  Messenger* messenger = Messenger::Instance();
  // Without a login the tab still goes through ShowGifts, which shows EmptyObject and answers a
  // scripted pick.
  if (!fb || !messenger || !fb->HasAccessToken()) {
    ShowGifts(false);
    return;
  }
  engine::Ref<GiftsInboxTab> self(this);
  // May run much later, from the friend list callback, so it looks up the tab and both managers
  // afresh.
  auto fetch = [self] {
    FBManager* f = FBManager::Instance();
    Messenger* m = Messenger::Instance();
    if (!self.Get() || !f || !m) return;
    m->FetchGifts(f->GetUserID(), [self](bool result) {
      if (GiftsInboxTab* tab = self.Get()) tab->ShowGifts(result);
    });
  };
  // ShowGifts finds each sender with GetFriend, so the friend list has to be there before the
  // gifts are fetched.
  if (fb->FriendsCount() > 0) {
    fetch();
    return;
  }
  fb->RequestFriendList([fetch](const FriendsList&) { fetch(); }, false);
}

void GiftsInboxTab::ShowGifts(bool result) {
  Messenger* messenger = Messenger::Instance();
  FBManager* fb = FBManager::Instance();
  // A gift's row stands for its sender.
  std::map<std::string, std::string> senders;
  // The inner lambda copies senders when answerPick is called, so call it only after the loop has
  // filled the map; on the empty path each row gives "".
  auto answerPick = [&] {
    ScriptedPicks::Answer(*this, pool_, [senders](const GiftFriendItem& row) {
      auto found = senders.find(row.itemID);
      return found == senders.end() ? std::string() : found->second;
    });
  };
  if (!result || !messenger || !fb || messenger->GiftCount() <= 0) {
    if (EmptyObject) EmptyObject->SetActive(true);
    answerPick();
    return;
  }
  if (EmptyObject) EmptyObject->SetActive(false);
  engine::Ref<GiftsInboxTab> self(this);
  int shown = 0;
  messenger->ForEachGift([&](const MessageInfo& gift) {
    UserProfilePtr sender = fb->GetFriend(gift.fromFacebookId);
    if (!sender) {
      Logger::Warning("Friend null", "[Social]");
      return;
    }
    GiftFriendItem* row = pool_.GetItem(InboxItemPref.Get(), Content.Get());
    if (!row) return;
    row->itemID = gift.messageId;
    row->ButtonCallback = [self](GiftFriendItem* item) {
      if (GiftsInboxTab* tab = self.Get()) tab->OnCollectGiftPressed(item);
    };
    if (row->button) row->button->SetActive(true);
    if (row->Avatar) row->Avatar->SetPicture(nullptr);
    ShowAvatar(row, sender);
    row->ShowName(sender->Name());
    row->GetGameObject()->SetActive(true);
    senders[gift.messageId] = gift.fromFacebookId;
    ++shown;
  });
  // Gifts can exist while no row does: with three gifts whose senders are all unknown, shown stays
  // 0 and the empty notice comes back.
  if (shown == 0 && EmptyObject) EmptyObject->SetActive(true);
  pool_.LayOut();
  answerPick();
}

void GiftsInboxTab::OnCollectGiftPressed(GiftFriendItem* item) {
  if (!item) return;
  // Hidden before LayOut, so the layout already finds the row inactive.
  item->GetGameObject()->SetActive(false);
  pool_.LayOut();
  if (Messenger* messenger = Messenger::Instance()) messenger->MarkRead(item->itemID);
}

// The quoted names are plain literals, so renaming a C++ member does not change them.
DW_REGISTER_COMPONENT(GiftingTab, "GiftingTab") {
  t.Field("ItemTemplate", &GiftingTab::ItemTemplate);
  t.Field("Content", &GiftingTab::Content);
  t.Field("NotLoginContent", &GiftingTab::NotLoginContent);
  t.Method("RefreshList", &GiftingTab::RefreshList);
}

DW_REGISTER_COMPONENT(GiftsInboxTab, "GiftsInboxTab") {
  t.Field("InboxItemPref", &GiftsInboxTab::InboxItemPref);
  t.Field("Content", &GiftsInboxTab::Content);
  t.Field("EmptyObject", &GiftsInboxTab::EmptyObject);
  t.Method("RefreshList", &GiftsInboxTab::RefreshList);
}

}  // namespace Plimsa
