/*
 * Runs the social login and keeps the player's profile, friends and their pictures. Start and each
 * return from pause activate the SDK; the first activation also initializes it and picks up a
 * login that is still valid. A login raises its event, reads the profile and then asks for data
 * synchronization. Graph answers are parsed into UserProfile objects, and each passes through
 * GivePicture, which shares downloads per user and a cache common to the whole run. Update polls
 * the SDK, and callbacks hold a Ref so that late answers to a destroyed manager are dropped.
 */
#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/sdk/sdk.h"
#include "src/services/social/social.h"
#include "src/services/tracking/tracking.h"

namespace Plimsa {

using nlohmann::json;
using platform::sdk::Social;

namespace {

constexpr const char* TAG = "[Plimsa]";

// Pictures downloaded in this run, by user id.
std::map<std::string, UserProfile::Picture>& CachedTexture() {
  // Static, so the pictures outlast any single FBManager; ForgetCachedPictures empties the map.
  static std::map<std::string, UserProfile::Picture> cache;
  return cache;
}

// A user of a Graph answer; throws (json errors) when the keys are missing.
UserProfilePtr ReadUser(const json& j) {
  return std::make_shared<UserProfile>(j.at("id").get<std::string>(), j.at("name").get<std::string>(),
                                       j.at("picture").at("data").at("url").get<std::string>());
}

void SendAttributionEvent(const std::string& name, const std::string& value) {
  platform::sdk::Attribution::LogEvent(name, value);
}

}  // namespace

UserProfilePtr ReadGraphUser(const std::string& text) { return ReadUser(json::parse(text)); }

// Never loses what was already read: the first bad or repeated entry stops the loop, and the
// friends before it are returned together with the error. If the third of five entries has no
// picture, the result is two friends and a message.
FriendsList ReadGraphFriends(const std::string& text, std::string& error) {
  FriendsList friends;
  error.clear();
  try {
    json answer = json::parse(text);
    for (const json& entry : answer.at("data")) {
      UserProfilePtr user = ReadUser(entry);
      bool listed = std::any_of(friends.begin(), friends.end(), [&user](const UserProfilePtr& f) { return f->Id() == user->Id(); });
      if (listed) throw std::runtime_error("the friend " + user->Id() + " is listed twice");
      friends.push_back(user);
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  return friends;
}

void FBManager::ForgetCachedPictures() { CachedTexture().clear(); }

void FBManager::Awake() {
  SingletonPersistent::Awake();
  if (Instance() != this) return;
}

void FBManager::Start() { FBAppActive({}); }

void FBManager::Update() { Social::Poll(); }

void FBManager::OnApplicationPause(bool paused) {
  // Called with false when the application resumes, so each resume counts as an activation.
  if (!paused) FBAppActive({});
}

void FBManager::FBAppActive(std::function<void()> callback) {
  SDK::SocialSdk& sdk = SDK::GetSocialSdk();
  if (!sdk.IsInitialized()) {
    // Only this first path ends in CheckStatus. On later activations the SDK is already
    // initialized, so a resume does not raise LoginSuccessEvent again.
    sdk.Init([this, callback] {
      SDK::GetSocialSdk().ActivateApp();
      if (callback) callback();
      CheckStatus();
    });
    return;
  }
  sdk.ActivateApp();
  if (callback) callback();
}

// Takes up a session left from earlier without a login dialog: listeners get the same event as
// after a fresh login, but SynchronizeDataEvent is not raised.
void FBManager::CheckStatus() {
  if (!SDK::GetSocialSdk().IsInitialized() || !HasAccessToken()) return;
  if (LoginSuccessEvent) LoginSuccessEvent->Raise();
  RequestCurrentUser({}, false);
}

bool FBManager::HasAccessToken() const {
  if (!SDK::GetSocialSdk().IsInitialized() || !Social::IsLoggedIn()) return false;
  std::optional<platform::sdk::SocialAccessToken> token = Social::CurrentAccessToken();
  // Stricter than IsLoggedIn: the token must be non-empty and not past its expiry. With expiresAt
  // at 1000 it still counts at second 1000 and no longer at 1001.
  return token && !token->token.empty() && token->expiresAt >= Social::NowSeconds();
}

void FBManager::onFacebookLoginRequest() {
  // An expired token counts as logged out: the player logs in again.
  if (HasAccessToken()) return;
  if (!SDK::GetSocialSdk().IsInitialized()) SDK::GetSocialSdk().Init({});
  engine::Ref<FBManager> self(this);
  Social::LogIn(permissions, [self](platform::sdk::SocialLoginResult result) {
    FBManager* manager = self.Get();
    if (!manager) return;
    if (result.status == platform::sdk::SocialLoginStatus::Failed) {
      Logger::Error("Login failed: " + result.error, TAG);
      return;
    }
    // A login that did not fail but left no usable token is treated as cancelled by the player.
    if (!manager->HasAccessToken()) {
      Logger::Info("User Cancel", TAG);
      return;
    }
    // Declined permissions are only logged; the login still goes on.
    for (const std::string& declined : result.declined) Logger::Warning("Login without permission " + declined, TAG);
    SendAttributionEvent(SDK::EventsDef::FACEBOOK_LOGIN, "");
    if (manager->LoginSuccessEvent) manager->LoginSuccessEvent->Raise();
    // The refresh is forced because a profile kept from before this login may belong to someone
    // else. SynchronizeDataEvent waits for the profile, so a failed profile request raises no
    // synchronization.
    manager->RequestCurrentUser(
        [self](UserProfilePtr) {
          Logger::Info("Raise Synchronize Data Event", TAG);
          if (FBManager* m = self.Get(); m && m->SynchronizeDataEvent) m->SynchronizeDataEvent->Raise();
        },
        true);
  });
}

void FBManager::onFacebookLogoutRequest() {
  // Tests IsLoggedIn and not HasAccessToken, so that a session with an expired token can still be
  // logged out.
  if (!Social::IsLoggedIn()) return;
  SendAttributionEvent(SDK::EventsDef::FACEBOOK_LOGOUT, "");
  // Requested before LogOut, while the session is still open and the stored FBUID_KEY is still in
  // place. That key is cleared last, after the listeners of LogoutSuccessEvent have run.
  if (SyncDataManager* sync = SyncDataManager::Instance()) sync->ForceSynchronizeData(true);
  Social::LogOut();
  if (LogoutSuccessEvent) LogoutSuccessEvent->Raise();
  OfflineData::SetString(SyncDataManager::FBUID_KEY, "");
}

void FBManager::RequestCurrentUser(std::function<void(UserProfilePtr)> callback, bool forceRefresh) {
  // A known profile is handed over at once, inside this call; otherwise the callback comes later
  // with the answer. When the request or the parsing fails it is not called at all.
  if (currentUser_ && !forceRefresh) {
    if (callback) callback(currentUser_);
    return;
  }
  Logger::Info("Request User Info", TAG);
  engine::Ref<FBManager> self(this);
  Social::GraphGet(ME_REQUEST, [self, callback](platform::sdk::SocialGraphResult result) {
    FBManager* manager = self.Get();
    if (!manager) return;
    Logger::Info("Request User Info Response", TAG);
    if (!result.ok) {
      Logger::Error("graph " + std::string(ME_REQUEST) + ": " + result.error, "[FB-RequestCurrentUser]");
      return;
    }
    // Tells the two kinds of exception apart for the log: before it is set the answer itself was
    // unreadable, afterwards the callback or the picture step threw. An unreadable answer leaves
    // the previous currentUser_ in place.
    bool delivered = false;
    try {
      manager->currentUser_ = ReadGraphUser(result.text);
      delivered = true;
      if (callback) callback(manager->currentUser_);
      manager->GivePicture(manager->currentUser_);
    } catch (const std::exception& e) {
      Logger::Error(std::string(delivered ? "" : "graph me: ") + e.what(), "[FB-RequestCurrentUser]");
    }
  });
}

void FBManager::RequestFriendList(std::function<void(const FriendsList&)> callback, bool forceRefresh) {
  // Being logged in is a precondition: a caller that ignores it gets an exception, not an empty
  // list.
  if (!Social::IsLoggedIn()) throw std::logic_error(NOT_LOGGED_IN);
  // Only one request runs at a time. A call made while one is under way falls through to the end
  // and receives the present list at once, which may still be empty.
  if ((friendsList_.empty() || forceRefresh) && !isRequestingFriendsList_) {
    isRequestingFriendsList_ = true;
    engine::Ref<FBManager> self(this);
    Social::GraphGet(FRIENDS_REQUEST, [self, callback](platform::sdk::SocialGraphResult result) {
      FBManager* manager = self.Get();
      if (!manager) return;
      if (!result.ok) {
        Logger::Warning("graph /me/friends: " + result.error, "[FriendsList Request]");
        manager->isRequestingFriendsList_ = false;
        // On failure the previous list is kept and delivered, so the callback is called in this
        // case too.
        if (callback) callback(manager->friendsList_);
        return;
      }
      manager->OnFriendsAnswer(result.text, callback);
    });
    return;
  }
  if (callback) callback(friendsList_);
}

void FBManager::OnFriendsAnswer(const std::string& text, std::function<void(const FriendsList&)> callback) {
  std::string error;
  friendsList_ = ReadGraphFriends(text, error);
  for (const UserProfilePtr& user : friendsList_) GivePicture(user);
  if (!error.empty()) Logger::Warning("graph /me/friends: " + error, "[FriendsList Request]");
  // Cleared before the callback runs, so that the callback can itself ask for a refresh.
  isRequestingFriendsList_ = false;
  if (callback) callback(friendsList_);
}

void FBManager::GivePicture(const UserProfilePtr& user) {
  auto cached = CachedTexture().find(user->Id());
  if (cached != CachedTexture().end()) {
    user->SetAvatar(cached->second);
    return;
  }
  // One download per user at a time: a second profile object of the same
  // user (a refreshed list) waits for the same picture.
  auto [waiting, first] = downloading_.try_emplace(user->Id());
  // Weak references, so a waiting download does not keep profiles of a replaced list alive. If
  // profiles A and B of one user come in turn, A creates the entry and starts the download, B only
  // joins the list, and both receive the picture when it arrives.
  waiting->second.push_back(user);
  if (!first) return;
  // Counts downloads started, whether or not they succeed.
  ++pictureDownloads_;
  engine::Ref<FBManager> self(this);
  std::string id = user->Id();
  StartRoutine(Utils::GetTextureFromURL(user->PhotoURL(), [self, id](Utils::Picture picture) {
    FBManager* manager = self.Get();
    if (!manager) return;
    auto found = manager->downloading_.find(id);
    if (found == manager->downloading_.end()) {
      // A second arrival of a picture already handed out: it replaces the cached one.
      CachedTexture()[id] = picture;
      return;
    }
    // The waiting list is moved out and its entry erased before the pictures are handed out, so
    // the user no longer counts as downloading at that point.
    std::vector<std::weak_ptr<UserProfile>> users = std::move(found->second);
    manager->downloading_.erase(found);
    for (const auto& weak : users)
      if (UserProfilePtr u = weak.lock()) manager->OnRequestAvatarCallback(u, picture);
    if (users.empty()) CachedTexture()[id] = picture;
  }));
  // A download that fails never calls back: its waiting users keep waiting,
  // and a later list refresh may try again.
}

void FBManager::OnRequestAvatarCallback(const UserProfilePtr& user, UserProfile::Picture avatar) {
  // The cache takes its copy first, because the next line moves the picture away.
  CachedTexture()[user->Id()] = avatar;
  user->SetAvatar(std::move(avatar));
}

UserProfilePtr FBManager::GetFriend(const std::string& fbid) const {
  for (const UserProfilePtr& f : friendsList_)
    if (f->Id() == fbid) return f;
  return nullptr;
}

std::string FBManager::GetUserID() const {
  if (!HasAccessToken()) return "";
  if (currentUser_) return currentUser_->Id();
  // The optional can be dereferenced because HasAccessToken has just found a token. This id serves
  // until the profile has been read.
  return Social::CurrentAccessToken()->userId;
}

std::string FBManager::GetUserName() const { return currentUser_ ? currentUser_->Name() : ""; }

void FBManager::OnInviteFriends() {
  // Without a valid token this only starts the login; the invitation is not resumed afterwards, so
  // the player has to ask again.
  if (!HasAccessToken()) {
    onFacebookLoginRequest();
    return;
  }
  engine::Ref<FBManager> self(this);
  Social::AppRequest(INVITE_MESSAGE, inviteFriendsFilter, [self](std::string raw) {
    FBManager* manager = self.Get();
    if (!manager) return;
    Logger::Info("Raw Invite result: " + raw, TAG);
    try {
      json result = json::parse(raw);
      // An answer without a "to" list ends here quietly, with neither the event nor the
      // attribution entry.
      if (!result.contains("to") || !result["to"].is_array()) return;
      std::string joined;
      for (const json& id : result["to"]) {
        if (!joined.empty()) joined += ",";
        // Ids may be strings or numbers: strings are taken without their quotes and other values
        // as JSON text, so ["12", 34] becomes "12,34" and is reported with a count of 2.
        joined += id.is_string() ? id.get<std::string>() : id.dump();
      }
      if (!joined.empty() && manager->FriendsInvitedResponseEvent) manager->FriendsInvitedResponseEvent->Raise(joined);
      SendAttributionEvent(SDK::EventsDef::FACEBOOK_INVITE_FRIENDS, std::to_string(result["to"].size()));
    } catch (const std::exception& e) {
      Logger::Warning(e.what(), "[InviteFriend]");
    }
  });
}

DW_REGISTER_COMPONENT(FBManager, "FBManager") {
  t.Field("LoginSuccessEvent", &FBManager::LoginSuccessEvent);
  t.Field("LogoutSuccessEvent", &FBManager::LogoutSuccessEvent);
  t.Field("SynchronizeDataEvent", &FBManager::SynchronizeDataEvent);
  t.Field("FriendsInvitedResponseEvent", &FBManager::FriendsInvitedResponseEvent);
  t.Method("onFacebookLoginRequest", &FBManager::onFacebookLoginRequest);
  t.Method("onFacebookLogoutRequest", &FBManager::onFacebookLogoutRequest);
  t.Method("OnInviteFriends", &FBManager::OnInviteFriends);
}

}  // namespace Plimsa
