#pragma once
// Social login, cloud save and gifts (namespace Plimsa):
//
// - FBManager: the social SDK's login, logout and activation, the current
//   user and the friends who play, with their profile pictures downloaded
//   once per run and handed to every waiting caller in call order.
// - SyncDataManager: the player record (SyncGameData) in the cloud under the
//   player's ids: fetched after a login, compared with the local record,
//   and, on a difference, left to the player's choice (the cloud's or the
//   local one). The local record is never overwritten before that choice;
//   uploads wait while a fetch or a choice is pending.
// - Messenger: the back-end's message box (send, list, mark) for gifts. A
//   claimed gift is granted (one unit of currency in the local record)
//   exactly once: the claim is kept in the local store until the back-end
//   confirms it, repeated at the next inbox refresh when its answer was
//   lost, and the ids already granted are remembered.
// - GiftingTab, GiftsInboxTab, GiftFriendItem, GiftBadge: the friends list
//   with send buttons, the inbox with collect buttons, one row, the badge
//   with the gift count. SocialScreens opens the screens that host them.
//
// The social SDK here is platform::sdk::Social, a stand-in answered by the
// development back-end; InstallSocialSdk also makes it the event-tracking
// manager's social SDK, so app activations and app events reach its log.
//
// Back-end requests: POST decoded GameInfo.apiURL + endpoint, token
// plimsaToken_android, time-out 5 s, through src/services/backend (never
// blocking a frame). Each also carries the player's access token in the
// "Social-Token" header, so the back-end can refuse a request that speaks
// for another user; the token never appears in a log line. Failures get one
// line naming the endpoint and the fault under "[Plimsa]" and the game goes
// on. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "platform/sdk/sdk.h"
#include "src/core/events/events.h"
#include "src/core/settings/settings.h"
#include "src/core/singleton/singleton.h"
#include "src/core/utils/utils.h"
#include "src/ui/viewstack/viewstack.h"

namespace platform::console {
class Console;
}

namespace Plimsa {

// Makes platform::sdk::Social the tracking manager's social SDK (activation
// report and app-event log), points it at the back-end of this run and lets
// it show its login and friend-picker dialogs over the view stack. Safe to
// call more than once.
void InstallSocialSdk(const std::string& serverBaseUrl);
// Shows the SDK's login and friend-picker dialogs as SocialPickerView over
// the view stack (part of InstallSocialSdk; tests script their own).
void InstallSocialDialogs();

// ---- Users ---------------------------------------------------------------------

class UserProfile {
 public:
  using Picture = Utils::Picture;
  using PictureCallback = std::function<void(Picture)>;

  UserProfile(std::string id, std::string name, std::string photoURL);

  const std::string& Id() const { return id_; }
  const std::string& Name() const { return name_; }
  const std::string& PhotoURL() const { return photoURL_; }
  const Picture& Avatar() const { return avatar_; }

  // The picture at once when it is here; otherwise callback waits (in call
  // order) until it arrives. A picture that never arrives never calls.
  void RequestAvatar(PictureCallback callback);
  // Keeps the picture and calls the waiting callbacks once each, in order.
  void SetAvatar(Picture avatar);
  std::size_t WaitingCallbacks() const { return requestTextureCallbacked_.size(); }

 private:
  std::string id_;
  std::string name_;
  std::string photoURL_;
  Picture avatar_;
  std::vector<PictureCallback> requestTextureCallbacked_;
};
using UserProfilePtr = std::shared_ptr<UserProfile>;
// The friends in the order the Graph listed them.
using FriendsList = std::vector<UserProfilePtr>;

// Reads the Graph's answer about the player ("me?fields=id,name,picture{url}");
// throws (a JSON error) when it is not an object with a text id, a text name
// and a picture's text address.
UserProfilePtr ReadGraphUser(const std::string& text);
// Reads the Graph's friends answer ({"data": [user, ...]}): the friends in
// order up to the first entry that does not read (or repeats an id), with
// error naming that fault ("" when all read). Throws nothing.
FriendsList ReadGraphFriends(const std::string& text, std::string& error);

// ---- FBManager -------------------------------------------------------------------

class FBManager : public Utilities::SingletonPersistent<FBManager> {
 public:
  static constexpr const char* ME_REQUEST = "me?fields=id,name,picture{url}";
  static constexpr const char* FRIENDS_REQUEST = "/me/friends?fields=picture{url},name";
  static constexpr const char* INVITE_MESSAGE = "Come and Join me on the best Doodlewick!";
  static constexpr const char* NOT_LOGGED_IN = "You should login first before calling this function, bro!";

  engine::AssetRef<BasicEvent> LoginSuccessEvent;
  engine::AssetRef<BasicEvent> LogoutSuccessEvent;
  engine::AssetRef<BasicEvent> SynchronizeDataEvent;
  engine::AssetRef<StringEvent> FriendsInvitedResponseEvent;
  std::vector<std::string> permissions{"public_profile", "user_friends"};
  std::vector<std::string> inviteFriendsFilter{"app_non_users"};

  void Awake() override;
  // Delivers the social SDK's answers (one look per open request).
  void Update() override;
  // The valid-login check of the start: FBAppActive without a callback.
  void Start() override;
  // A resume reports the activation again (no callback, no status check).
  void OnApplicationPause(bool paused) override;

  int FriendsCount() const { return static_cast<int>(friendsList_.size()); }
  // Initialises the SDK if needed, reports the activation, calls callback
  // (may be empty); after a first initialisation, a valid login found then
  // raises LoginSuccessEvent and requests the user.
  void FBAppActive(std::function<void()> callback);
  // Initialised, logged in, and the token's expiry is not earlier than now.
  bool HasAccessToken() const;
  void onFacebookLoginRequest();
  // Uploads the record (while still logged in), then logs out.
  void onFacebookLogoutRequest();
  void RequestCurrentUser(std::function<void(UserProfilePtr)> callback, bool forceRefresh);
  // Throws std::logic_error(NOT_LOGGED_IN) without a login. While a request
  // is under way the callback gets the current list at once.
  void RequestFriendList(std::function<void(const FriendsList&)> callback, bool forceRefresh);
  UserProfilePtr GetFriend(const std::string& fbid) const;
  std::string GetUserID() const;
  std::string GetUserName() const;
  void OnInviteFriends();

  const UserProfilePtr& CurrentUser() const { return currentUser_; }
  const FriendsList& Friends() const { return friendsList_; }
  bool IsRequestingFriendsList() const { return isRequestingFriendsList_; }
  // Picture downloads started in this run (one per address at most while it runs).
  int PictureDownloads() const { return pictureDownloads_; }
  // Forgets the pictures of this run (tests: a new launch).
  static void ForgetCachedPictures();

 private:
  void CheckStatus();
  void GivePicture(const UserProfilePtr& user);
  void OnRequestAvatarCallback(const UserProfilePtr& user, UserProfile::Picture avatar);
  void OnFriendsAnswer(const std::string& text, std::function<void(const FriendsList&)> callback);

  UserProfilePtr currentUser_;
  FriendsList friendsList_;
  bool isRequestingFriendsList_ = false;
  int pictureDownloads_ = 0;
  // Users waiting for a download already under way, by picture id.
  std::map<std::string, std::vector<std::weak_ptr<UserProfile>>> downloading_;
};

// ---- SyncDataManager ---------------------------------------------------------------

struct FetchInfo {
  std::string plUid;
  std::string facebookId;
  std::string bundleId;
};
PLIMSA_JSON_RECORD(FetchInfo, plUid, facebookId, bundleId)

struct SyncInfo {
  std::string plUid;
  std::string facebookId;
  std::string bundleId;
  std::string data;  // the JSON text of the local SyncGameData
};
PLIMSA_JSON_RECORD(SyncInfo, plUid, facebookId, bundleId, data)

class SyncDataManager : public Utilities::SingletonPersistent<SyncDataManager> {
 public:
  static constexpr const char* FETCH_API = "player/data/fetch";
  static constexpr const char* SYNC_API = "player/data/save";
  static constexpr const char* FBUID_KEY = "FBUID";
  static constexpr int TIMEOUT_SECONDS = 5;

  engine::AssetRef<SaveGameData> saveGameData;
  engine::AssetRef<GameInfo> gameInfo;
  engine::AssetRef<BasicEvent> DataConflictEvent;

  void Awake() override;
  // Losing the focus uploads (unforced).
  void OnApplicationFocus(bool focused) override;

  void OnFacebookLogin();
  void OnSynchronizationData();
  // The player keeps the local record: it is uploaded.
  void OnChooseMyData();
  // The player takes the cloud record: it replaces the local one, in memory
  // and in the local store.
  void OnChooseServerData();
  void ForceSynchronizeData(bool forceSync);

  bool IsConflictData() const { return isConflictData_; }
  const std::optional<SyncGameData>& OnlineData() const { return onlineSaveData_; }
  bool IsWaitingForSyncData() const { return isWaitingForSyncData_; }
  bool IsContactingServer() const { return *isContactingServer_ > 0; }
  // Uploads started in this run (each a request to SYNC_API).
  int UploadsStarted() const { return uploadsStarted_; }

 private:
  engine::Routine FetchingData();
  engine::Routine SynchronizingData(SyncInfo body, std::string token);

  bool isConflictData_ = false;
  std::optional<SyncGameData> onlineSaveData_;
  bool isWaitingForSyncData_ = false;
  // Requests under way: a forced upload may overlap another request.
  std::shared_ptr<int> isContactingServer_ = std::make_shared<int>(0);
  int uploadsStarted_ = 0;
};

// ---- Messenger -----------------------------------------------------------------------

struct MessageInfo {
  std::string messageId;
  std::string fromFacebookId;
  std::string message;
  std::string messageType;
  std::int64_t expiredAt = 0;
  std::string messageState;
};

struct MessageFormRequest {
  std::string bundleId;
  std::string facebookId;
  std::string messageType;
};
PLIMSA_JSON_RECORD(MessageFormRequest, bundleId, facebookId, messageType)

struct SendMessageFormRequest {
  std::string bundleId;
  std::string fromFacebookId;
  std::string toFacebookId;
  std::string message;
  std::string messageType;
  std::string text;
};
PLIMSA_JSON_RECORD(SendMessageFormRequest, bundleId, fromFacebookId, toFacebookId, message, messageType, text)

struct MarkMessageFormRequest {
  std::string bundleId;
  std::string messageId;
};
PLIMSA_JSON_RECORD(MarkMessageFormRequest, bundleId, messageId)

class Messenger : public Utilities::SingletonPersistent<Messenger> {
 public:
  static constexpr const char* GET_MESSAGES_API = "player/messages";
  static constexpr const char* SEND_MESSAGE_API = "player/messages/send";
  static constexpr const char* MARK_MESSAGE_API = "player/messages/mark";
  static constexpr const char* GIFT = "gift";
  static constexpr int TIMEOUT_SECONDS = 5;
  // Local store keys: claims sent but not yet confirmed, and gifts granted
  // (JSON lists of message ids; the granted list keeps the latest 500).
  static constexpr const char* PENDING_CLAIMS_KEY = "GIFT_CLAIMS_PENDING";
  static constexpr const char* GRANTED_KEY = "GIFT_CLAIMS_GRANTED";
  static constexpr std::size_t MAX_GRANTED_KEPT = 500;

  engine::AssetRef<GameInfo> gameInfo;
  engine::AssetRef<SaveGameData> saveGameData;  // where a granted gift goes
  engine::AssetRef<BasicEvent> GiftCountChangeEvent;

  void SendMessage(const std::string& fromID, const std::string& toID, const std::string& text,
                   const std::string& message, const std::string& messageType);
  // Claims one gift: it leaves the list at once, the claim is kept until
  // the back-end confirms it, and the confirmation grants it once.
  void MarkRead(const std::string& messageId);
  // Calls callbackDone(true) at once while the list is current; otherwise
  // sends the unconfirmed claims again and fetches. While a fetch runs,
  // nothing happens and callbackDone is not called.
  void FetchGifts(const std::string& facebookId, std::function<void(bool)> callbackDone);
  int GiftCount() const { return giftCount_; }
  void ForEachGift(const std::function<void(const MessageInfo&)>& callback) const;
  void ForceRefreshGifts() { areMessagesFetched_ = false; }
  void OnMessageNotify(const std::string& message);

  bool AreMessagesFetched() const { return areMessagesFetched_; }
  bool IsFetchingMessages() const { return *isFetchingMessages_; }
  std::vector<std::string> PendingClaims() const;
  bool WasGranted(const std::string& messageId) const;
  // Requests of this component still waiting for an answer.
  int RequestsUnderWay() const { return *requestsUnderWay_; }

  // What a "player/messages" answer holds: the entries of one type with a
  // text id, sender and type and an integer expiry, each id once and none
  // that skip names, in answer order, and what was left out.
  struct MessageList {
    std::vector<MessageInfo> messages;
    int malformed = 0;  // entries without an id, sender, type or integer expiry
    int otherType = 0;  // entries of another type
  };
  // Reads the answer (a JSON array; anything else holds no messages).
  // Costs one JSON parse; throws nothing.
  static MessageList ReadMessageList(const std::string& text, const std::string& messageType,
                                     const std::function<bool(const std::string& messageId)>& skip);

 private:
  engine::Routine SendingMessage(SendMessageFormRequest body, std::string token);
  engine::Routine MarkingRead(std::string messageId, std::string token);
  engine::Routine FetchingMessages(std::string facebookId, std::string messageType, std::function<void(bool)> callbackDone,
                                   std::string token);
  void ReadMessages(const std::string& text, const std::string& messageType);
  void SetGiftCount(int count);
  void Grant(const std::string& messageId);
  void SetPending(const std::vector<std::string>& ids) const;

  bool areMessagesFetched_ = false;
  std::vector<MessageInfo> messages_;  // arrival order, ids unique
  int giftCount_ = 0;
  std::shared_ptr<bool> isFetchingMessages_ = std::make_shared<bool>(false);
  std::shared_ptr<int> requestsUnderWay_ = std::make_shared<int>(0);
  std::set<std::string> marking_;  // claims with a request under way
};

// ---- Screens ---------------------------------------------------------------------------

// One row: a name, an avatar and an action button.
class GiftFriendItem : public engine::Component {
 public:
  static constexpr const char* ELLIPSIS = "\u2026";

  engine::Ref<engine::Text> PlayerName;
  engine::Ref<engine::RawImage> Avatar;
  engine::Ref<engine::GameObject> button;
  std::string itemID;
  // Faces for the characters of names that PlayerName's font lacks (a
  // player's name may be in any script), named as Text names its font.
  std::vector<std::string> nameFallbackFonts;
  std::function<void(GiftFriendItem*)> ButtonCallback;

  // Bound to the row's button.
  void OnButtonPressed();
  // Shows name on one line inside PlayerName's rectangle (which ends before
  // the button): whole when it fits, else its longest start that fits with
  // an ellipsis, cut between characters, never inside one. Costs a few font
  // measures (a binary search over the characters) when the name is too long.
  void ShowName(const std::string& name);
  // The name as given, whatever is shown.
  const std::string& FullName() const { return fullName_; }

 private:
  std::string fullName_;
};

// Rows made from a template under a parent, reused once inactive.
class RowPool {
 public:
  // The first inactive row, else a new copy of the template under content
  // (inactive until the caller activates it). Null without a template.
  GiftFriendItem* GetItem(GiftFriendItem* itemTemplate, engine::Transform* content);
  // Deactivates every active row.
  void ResetFriendItems();
  // Stacks the active rows from the top of their parent, in the order they
  // were made, spacing units apart (the engine has no layout groups).
  void LayOut(float spacing = 24.0f) const;
  const std::vector<engine::Ref<GiftFriendItem>>& Items() const { return poolItems_; }

 private:
  std::vector<engine::Ref<GiftFriendItem>> poolItems_;
};

// Answers the choices of the social screens in runs without a player (the
// game's --social-pick option): each screen that offers a choice among users
// (the SDK's login and invitation dialogs, the friends list, the inbox)
// takes the next answer once its rows are up, waits until the view stack is
// idle (the screen is shown), and taps the button of the row standing for
// the answer's user, or the screen's close button ("Safe/Panel/Close") for
// CANCEL, through the input system as a player's tap. From there the
// screen's own code runs as for a player: a scripted login still asks the
// back-end for its token. An answer that names no row is logged and the
// screen stays open. QUIT, as the next answer, ends the game (as a close of
// its window) once the screens asked for at the start are open, no tap is
// under way and no request of the social components has been open for
// QUIT_AFTER_IDLE_FRAMES frames. Main thread only.
class ScriptedPicks {
 public:
  static constexpr const char* CANCEL = "cancel";
  static constexpr const char* QUIT = "quit";
  static constexpr const char* CLOSE_BUTTON = "Safe/Panel/Close";
  // Long enough for an answer to start the requests that follow from it.
  static constexpr int QUIT_AFTER_IDLE_FRAMES = 30;

  // User ids, CANCEL or QUIT, used in this order; replaces what was left.
  static void Set(std::vector<std::string> answers);
  static std::size_t Remaining();
  // The next answer, "" when none is left; Take also removes it.
  static std::string Next();
  static std::string Take();
  static bool TapsUnderWay();
  // The rows of screen (a view of this module) are up: takes the next
  // answer, if any, and taps for it from a routine of screen. userOf names
  // the user a row stands for.
  static void Answer(engine::Component& screen, const RowPool& pool,
                     std::function<std::string(const GiftFriendItem&)> userOf);
};

// The friends who play, each with a send button.
class GiftingTab : public engine::Component {
 public:
  static constexpr const char* GIFT_TEXT = "{0} sent you a gift! Check it out!";
  static constexpr const char* GIFT_MESSAGE = "1 heart";

  engine::Ref<GiftFriendItem> ItemTemplate;
  engine::Ref<engine::Transform> Content;
  engine::Ref<engine::GameObject> NotLoginContent;

  void Start() override;
  void OnEnable() override;
  void RefreshList();
  void OnSendGiftPressed(GiftFriendItem* item);
  const RowPool& Pool() const { return pool_; }

 private:
  void EnableStep();
  RowPool pool_;
  bool isStarted_ = false;
};

// The gifts received, each with a collect button.
class GiftsInboxTab : public engine::Component {
 public:
  engine::Ref<GiftFriendItem> InboxItemPref;
  engine::Ref<engine::Transform> Content;
  engine::Ref<engine::GameObject> EmptyObject;

  void Start() override;
  void OnEnable() override;
  // Also asks for the friends first when they are not known yet, since a
  // gift shows only with its sender's name and picture.
  void RefreshList();
  void OnCollectGiftPressed(GiftFriendItem* item);
  const RowPool& Pool() const { return pool_; }

 private:
  void ShowGifts(bool result);
  RowPool pool_;
  bool isStarted_ = false;
};

// The notification badge: shows the gift count while it is above 0.
class GiftBadge : public engine::Component {
 public:
  engine::Ref<engine::GameObject> badge;
  engine::Ref<engine::Text> label;
  // Reads Messenger's count: one comparison per frame.
  void Update() override;

 private:
  int shown_ = -1;
};

// A banner with the text of a push message; its animator's trigger "Show".
class UIMessageNotify : public engine::Component {
 public:
  engine::Ref<engine::Text> content;
  void Awake() override;
  void OnMessageNotify(const std::string& message);

 private:
  engine::Ref<engine::Animator> animator_;
};

// A screen of this module on the view stack: a close button pops it.
class SocialView : public UIView {
 public:
  void OnClosePressed() { OnClose(); }
};

// The social SDK's dialogs as a screen: a list of names to pick one from, a
// cancel button, and for a login the "share my friends" switch.
class SocialPickerView : public SocialView {
 public:
  engine::Ref<engine::Text> Title;
  engine::Ref<GiftFriendItem> ItemTemplate;
  engine::Ref<engine::Transform> Content;
  engine::Ref<engine::GameObject> PermissionRow;
  engine::Ref<engine::Text> PermissionLabel;

  struct Request {
    std::string title;
    std::vector<platform::sdk::SocialUser> entries;
    bool askFriendsPermission = false;
    // The picked id, or none for a cancel.
    std::function<void(std::optional<std::string> picked, bool friendsShared)> done;
  };
  // Fills the screen; a second Show answers the first request as cancelled.
  void Show(Request request);
  void OnCancelPressed();
  void OnTogglePermission();
  void OnDestroy() override;
  bool FriendsShared() const { return friendsShared_; }

 private:
  void Finish(std::optional<std::string> picked);
  std::optional<Request> request_;
  RowPool pool_;
  bool friendsShared_ = true;
};

// The conflict choice: the local and the cloud record side by side, a
// button for each. The local record stays until the player presses one.
class SocialConflictView : public SocialView {
 public:
  engine::Ref<engine::Text> LocalLabel;
  engine::Ref<engine::Text> CloudLabel;
  void OnLoaded() override;
  void OnChooseMine();
  void OnChooseCloud();
};

// The start-up scene's link between the social components and the screens:
// wired listeners call its methods, and it adds the console commands and
// installs the social SDK for this run's back-end at creation.
class SocialScreensHost : public engine::Component {
 public:
  engine::AssetRef<GameInfo> gameInfo;
  void Awake() override;
  // Opens the screens asked for by OpenWhenReady once the game view is up,
  // and ends the game at a scripted QUIT (see ScriptedPicks).
  void Update() override;
  void OpenConflict();
  void OpenFriends();
  void OpenInbox();
  void OpenLogin();

 private:
  void OpenNextScreen();
  void QuitWhenScriptIsDone();
  int idleFrames_ = 0;
};

// Entry points of the screens (the settings screen and the debug console use them).
class SocialScreens {
 public:
  static constexpr const char* LOGIN_VIEW = "UI/Views/SocialPicker";
  static constexpr const char* FRIENDS_VIEW = "UI/Views/SocialFriends";
  static constexpr const char* INBOX_VIEW = "UI/Views/SocialInbox";
  static constexpr const char* CONFLICT_VIEW = "UI/Views/SocialConflict";

  // Each pushes its screen onto the foreground layer; false (with a log line)
  // without a view stack.
  static bool OpenFriends();
  static bool OpenInbox();
  // The choice between the local and the cloud record.
  static bool OpenConflict();
  // The login button: FBManager's interactive login (its dialog is a screen).
  static bool OpenLogin();
  // Opens "login", "friends" or "inbox" once the view stack is idle after
  // the start-up (the --social-screen option); a list joined by ","
  // ("login,friends") opens them one after another, each once the one
  // before is closed and no social request is under way. False (and
  // nothing kept) when a name is another.
  static bool OpenWhenReady(const std::string& names);
  // "social-login", "social-logout", "social-friends", "social-inbox".
  static void RegisterCommands(platform::console::Console& console);
};

}  // namespace Plimsa
