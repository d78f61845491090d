/*
 * Opens the social screens and links the social SDK to them. The SDK asks for a user or a friend
 * through ViewStackDialogs, which pushes the picker view and hands it a request; the picker
 * answers through the request's done callback, with a pick or a cancel. SocialScreensHost sets up
 * the SDK and the console hook when it awakes, then opens the screens queued for the start one at
 * a time and ends a scripted run once everything has been idle long enough. The queue is a static
 * list that OpenWhenReady fills.
 */
#include "platform/console/console.h"
#include "src/core/progression/progression.h"
#include "platform/sdk/sdk.h"
#include "src/services/social/social.h"

namespace Plimsa {

namespace {

constexpr const char* TAG = "[Social]";

// The screens still to open from the start (the --social-screen option), in order.
std::vector<std::string>& ScreensAtStart() {
  // Built at first use and shared by OpenWhenReady, which fills it, and the host, which empties
  // it.
  static std::vector<std::string> names;
  return names;
}

bool IsScreenName(const std::string& name) { return name == "login" || name == "friends" || name == "inbox"; }

// False means there is no view stack, and then the callback does not run. True means the push was
// handed over, not that the view is already up.
bool Push(const char* path, UIManager::PushCallback callback = {}) {
  UIManager* manager = UIManager::Instance();
  if (!manager) {
    Logger::Error(std::string("no view stack to show ") + path, TAG);
    return false;
  }
  manager->PushView(path, UILayer::FOREGROUND, std::move(callback));
  return true;
}

// The social SDK's dialogs shown as SocialPickerView over the view stack.
class ViewStackDialogs : public platform::sdk::SocialDialogs {
 public:
  void PickUser(const std::vector<platform::sdk::SocialUser>& users, const std::vector<std::string>& permissions,
                std::function<void(platform::sdk::SocialLoginChoice)> done) override {
    SocialPickerView::Request request;
    request.title = "Log in as";
    request.entries = users;
    request.askFriendsPermission =
        std::find(permissions.begin(), permissions.end(), "user_friends") != permissions.end();
    // A cancel arrives as an empty userId. Show starts with sharing on, so "user_friends" is
    // declined only after the player has switched it off.
    request.done = [done](std::optional<std::string> picked, bool friendsShared) {
      platform::sdk::SocialLoginChoice choice;
      choice.userId = picked.value_or("");
      if (!friendsShared) choice.declined.push_back("user_friends");
      done(choice);
    };
    Open(std::move(request), [done] { done({}); });
  }

  void PickFriends(const std::string& message, const std::vector<platform::sdk::SocialUser>& candidates,
                   std::function<void(std::optional<std::vector<std::string>>)> done) override {
    SocialPickerView::Request request;
    request.title = message;
    request.entries = candidates;
    // The picker gives one id, so a pick becomes a list of one. A cancel is nullopt, which the
    // caller can tell from an empty list.
    request.done = [done](std::optional<std::string> picked, bool) {
      if (!picked) return done(std::nullopt);
      done(std::vector<std::string>{*picked});
    };
    Open(std::move(request), [done] { done(std::nullopt); });
  }

 private:
  // Either the picker receives the request or cancel runs: for a missing view stack as well as for
  // a view of the wrong type. Without this the SDK would wait for an answer that does not come.
  static void Open(SocialPickerView::Request request, std::function<void()> cancel) {
    auto shared = std::make_shared<SocialPickerView::Request>(std::move(request));
    bool pushed = Push(SocialScreens::LOGIN_VIEW, [shared, cancel](UIView* view) {
      auto* picker = dynamic_cast<SocialPickerView*>(view);
      if (!picker) {
        Logger::Error(std::string(SocialScreens::LOGIN_VIEW) + " has no SocialPickerView", TAG);
        cancel();
        return;
      }
      // Moves the request out, so this callback can serve one push only.
      picker->Show(std::move(*shared));
    });
    if (!pushed) cancel();
  }
};

}  // namespace

void InstallSocialDialogs() { platform::sdk::Social::SetDialogs(std::make_shared<ViewStackDialogs>()); }

// ---- SocialPickerView ------------------------------------------------------------------------

void SocialPickerView::Show(Request request) {
  // A request still open is ended with a cancel first; overwriting it would leave its caller
  // without an answer.
  if (request_) Finish(std::nullopt);
  request_ = std::move(request);
  friendsShared_ = true;
  if (Title) Title->text = request_->title;
  if (PermissionRow) PermissionRow->SetActive(request_->askFriendsPermission);
  if (PermissionLabel) PermissionLabel->text = "Share my friends list: yes";
  // GetItem reuses inactive rows only, so the rows of the last request are freed before the new
  // ones are filled.
  pool_.ResetFriendItems();
  engine::Ref<SocialPickerView> self(this);
  for (const platform::sdk::SocialUser& entry : request_->entries) {
    GiftFriendItem* row = pool_.GetItem(ItemTemplate.Get(), Content.Get());
    // No row means the template or the content is missing, or the copy failed, so the remaining
    // entries are not tried.
    if (!row) break;
    row->ShowName(entry.name);
    row->itemID = entry.id;
    // The id is read from the row at the click, and the view is looked up then too, so a click
    // after the view is gone does nothing.
    row->ButtonCallback = [self](GiftFriendItem* item) {
      if (SocialPickerView* view = self.Get()) view->Finish(item->itemID);
    };
    // The back-end's test users have pictures at a known address.
    if (row->Avatar) {
      // A reused row would show the last user's picture until the new one arrives.
      row->Avatar->SetPicture(nullptr);
      engine::Ref<GiftFriendItem> weakRow(row);
      StartRoutine(Utils::GetTextureFromURL(platform::sdk::Social::Server() + "social/picture/" + entry.id + ".png",
                                            [weakRow](Utils::Picture picture) {
                                              if (GiftFriendItem* r = weakRow.Get(); r && r->Avatar)
                                                r->Avatar->SetPicture(std::move(picture));
                                            }));
    }
    // Activated before the next round: GetItem would otherwise hand out this same row again for
    // the next entry.
    row->GetGameObject()->SetActive(true);
  }
  // After the loop, since LayOut places active rows only.
  pool_.LayOut();
  // Comes last, when the rows a scripted pick can choose from are filled and placed.
  ScriptedPicks::Answer(*this, pool_, [](const GiftFriendItem& row) { return row.itemID; });
}

void SocialPickerView::OnCancelPressed() { Finish(std::nullopt); }

void SocialPickerView::OnTogglePermission() {
  friendsShared_ = !friendsShared_;
  if (PermissionLabel) PermissionLabel->text = friendsShared_ ? "Share my friends list: yes" : "Share my friends list: no";
}

// Answers the open request once. The request is moved out and cleared before OnClose and done run,
// so a Finish reached again through OnDestroy finds nothing to answer, and done may already start
// a new request.
void SocialPickerView::Finish(std::optional<std::string> picked) {
  if (!request_) return;
  Request request = std::move(*request_);
  request_.reset();
  OnClose();
  if (request.done) request.done(std::move(picked), friendsShared_);
}

void SocialPickerView::OnDestroy() {
  // Closed some other way: the dialog's caller still hears a cancel.
  Finish(std::nullopt);
}

// ---- SocialScreens ----------------------------------------------------------------------------

bool SocialScreens::OpenFriends() { return Push(FRIENDS_VIEW); }
bool SocialScreens::OpenInbox() { return Push(INBOX_VIEW); }
bool SocialScreens::OpenConflict() { return Push(CONFLICT_VIEW); }

// ---- SocialConflictView -----------------------------------------------------------------------

void SocialConflictView::OnLoaded() {
  SocialView::OnLoaded();
  SyncDataManager* sync = SyncDataManager::Instance();
  // Each label keeps the text it has when its record is missing.
  if (LocalLabel && sync && sync->saveGameData)
    LocalLabel->text = "This device: " + std::to_string(sync->saveGameData->Currency()) + " hearts";
  if (CloudLabel && sync && sync->OnlineData())
    CloudLabel->text = "Cloud: " + std::to_string(sync->OnlineData()->Currency) + " hearts";
}

void SocialConflictView::OnChooseMine() {
  // Passes the choice on and closes; without a SyncDataManager the view just closes.
  if (SyncDataManager* sync = SyncDataManager::Instance()) sync->OnChooseMyData();
  OnClose();
}

void SocialConflictView::OnChooseCloud() {
  if (SyncDataManager* sync = SyncDataManager::Instance()) sync->OnChooseServerData();
  OnClose();
}

// ---- SocialScreensHost -------------------------------------------------------------------------

void SocialScreensHost::Awake() {
  if (gameInfo) InstallSocialSdk(gameInfo->DecodedApiURL());
  // Stores the function for the application to call later; the commands are not registered here.
  GameApplication::Hooks().registerCommands = &SocialScreens::RegisterCommands;
}

void SocialScreensHost::Update() {
  OpenNextScreen();
  QuitWhenScriptIsDone();
}

void SocialScreensHost::OpenNextScreen() {
  std::vector<std::string>& names = ScreensAtStart();
  if (names.empty()) return;
  UIManager* manager = UIManager::Instance();
  // After the splash, and after the screen opened before: the game view is
  // up, nothing moves, no screen of this module is open and no login is half done.
  if (!manager || !manager->IsReady() || manager->IsLayerEmpty(UILayer::FOREGROUND) ||
      !manager->IsLayerEmpty(UILayer::OVERLAY) || manager->GetActiveView<SocialView>(UILayer::FOREGROUND) ||
      platform::sdk::Social::PendingRequests() > 0)
    return;
  // Taken off the queue before it opens, so a screen that fails to open is not tried again. One
  // call opens at most one screen; the next waits until the tests above pass again.
  std::string open = std::move(names.front());
  names.erase(names.begin());
  if (open == "login") SocialScreens::OpenLogin();
  if (open == "friends") SocialScreens::OpenFriends();
  if (open == "inbox") SocialScreens::OpenInbox();
}

void SocialScreensHost::QuitWhenScriptIsDone() {
  // Looks at the next scripted pick without taking it, so until QUIT is next in line this method
  // does nothing.
  if (ScriptedPicks::Next() != ScriptedPicks::QUIT) return;
  UIManager* manager = UIManager::Instance();
  const Messenger* messenger = Messenger::Instance();
  const SyncDataManager* sync = SyncDataManager::Instance();
  const FBManager* fb = FBManager::Instance();
  // A messenger, sync manager or FBManager that does not exist counts as idle, but a missing
  // UIManager does not.
  bool idle = ScreensAtStart().empty() && !ScriptedPicks::TapsUnderWay() && manager && manager->IsReady() &&
              platform::sdk::Social::PendingRequests() == 0 && (!messenger || messenger->RequestsUnderWay() == 0) &&
              (!sync || !sync->IsContactingServer()) && (!fb || !fb->IsRequestingFriendsList());
  // One busy frame starts the count again. An answer may lead to another request a few frames
  // later, so a single quiet frame is not enough to end the game.
  idleFrames_ = idle ? idleFrames_ + 1 : 0;
  if (idleFrames_ < ScriptedPicks::QUIT_AFTER_IDLE_FRAMES) return;
  // Takes QUIT off the script, so a further Update before the game is gone does not come here
  // again for the same entry.
  ScriptedPicks::Take();
  Logger::Info("scripted picks done: the game ends", TAG);
  engine::Application::Quit();
}

void SocialScreensHost::OpenConflict() { SocialScreens::OpenConflict(); }
void SocialScreensHost::OpenFriends() { SocialScreens::OpenFriends(); }
void SocialScreensHost::OpenInbox() { SocialScreens::OpenInbox(); }
void SocialScreensHost::OpenLogin() { SocialScreens::OpenLogin(); }

// Pushes no view itself: it passes the request to FBManager. True means the request was made, not
// that the player is logged in.
bool SocialScreens::OpenLogin() {
  FBManager* fb = FBManager::Instance();
  if (!fb) {
    Logger::Error("no FBManager in the start-up scene", TAG);
    return false;
  }
  fb->onFacebookLoginRequest();
  return true;
}

// Splits at the commas: "login,inbox" finds one at 5, takes "login", goes on from 6 and takes
// "inbox". An unknown or empty name, as in "login,", returns false and leaves the queue as it was,
// because the list is stored only after all names have passed.
bool SocialScreens::OpenWhenReady(const std::string& names) {
  std::vector<std::string> list;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = names.find(',', start);
    list.push_back(names.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!IsScreenName(list.back())) return false;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Replaces names still waiting from an earlier call rather than adding to them.
  ScreensAtStart() = std::move(list);
  return true;
}

// The handlers capture nothing and look up what they need when the command runs, so they do not
// depend on the host that set the hook.
void SocialScreens::RegisterCommands(platform::console::Console& console) {
  console.AddCommand("social-login", 0, 0, "Log in with a test user of the back-end", [](const platform::console::Arguments&) {
    OpenLogin();
  });
  console.AddCommand("social-logout", 0, 0, "Upload the record and log out", [](const platform::console::Arguments&) {
    // Unlike social-login, which logs an error, this does nothing without an FBManager.
    if (FBManager* fb = FBManager::Instance()) fb->onFacebookLogoutRequest();
  });
  console.AddCommand("social-friends", 0, 0, "Show the friends to send gifts to", [](const platform::console::Arguments&) {
    OpenFriends();
  });
  console.AddCommand("social-inbox", 0, 0, "Show the gifts received", [](const platform::console::Arguments&) {
    OpenInbox();
  });
}

DW_REGISTER_COMPONENT(SocialConflictView, "SocialConflictView") {
  t.Base<UIView>();
  t.Field("LocalLabel", &SocialConflictView::LocalLabel);
  t.Field("CloudLabel", &SocialConflictView::CloudLabel);
  t.Method("OnChooseMine", &SocialConflictView::OnChooseMine);
  t.Method("OnChooseCloud", &SocialConflictView::OnChooseCloud);
  t.Method("OnClosePressed", &SocialConflictView::OnClosePressed);
}

// The strings are separate from the C++ names: renaming a member does not change the name it is
// registered under.
DW_REGISTER_COMPONENT(SocialScreensHost, "SocialScreensHost") {
  t.Field("gameInfo", &SocialScreensHost::gameInfo);
  t.Method("OpenConflict", &SocialScreensHost::OpenConflict);
  t.Method("OpenFriends", &SocialScreensHost::OpenFriends);
  t.Method("OpenInbox", &SocialScreensHost::OpenInbox);
  t.Method("OpenLogin", &SocialScreensHost::OpenLogin);
}

DW_REGISTER_COMPONENT(SocialView, "SocialView") {
  t.Base<UIView>();
  t.Method("OnClosePressed", &SocialView::OnClosePressed);
}

DW_REGISTER_COMPONENT(SocialPickerView, "SocialPickerView") {
  t.Base<UIView>();
  t.Field("Title", &SocialPickerView::Title);
  t.Field("ItemTemplate", &SocialPickerView::ItemTemplate);
  t.Field("Content", &SocialPickerView::Content);
  t.Field("PermissionRow", &SocialPickerView::PermissionRow);
  t.Field("PermissionLabel", &SocialPickerView::PermissionLabel);
  t.Method("OnCancelPressed", &SocialPickerView::OnCancelPressed);
  t.Method("OnTogglePermission", &SocialPickerView::OnTogglePermission);
  t.Method("OnClosePressed", &SocialPickerView::OnClosePressed);
}

}  // namespace Plimsa
