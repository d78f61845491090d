#pragma once
// Event tracking (namespace Plimsa::SDK): the game's channel for analytics
// events and paid ad impressions to the maker's back-end, the name tables of
// the service layer (EventsDef, SaveString), and the social SDK's side of
// event tracking (its app-activation report and app-event log).
//
// TrackingManager keeps two queues of TrackingEvent: the general queue
// (kept on disk as "tracking.bin" in the persistent data folder while the
// app is paused, at most MAX_QUEUE events, the oldest dropped first) and the
// cross-promotion queue (memory only). A queue is idle (empty), counting
// down (1 to 4 events, a WAITING_TIME wait of game time running) or sending
// (one send loop posting batches of up to MAX_EVENTS, one second apart). A
// fifth event or a forced check sends at once and cancels the countdown.
// Nothing is sent while no player id is set (SetPLUID), nor while the
// network is unreachable; the events stay queued until the next trigger (a
// new event, the countdown, a resume). A batch that fails (no answer, a
// status of 400 or more) goes back to the tail of its queue; one answered
// with another status that is not 200 is dropped.
//
//   endpoint                              body              token        time-out
//   decoded apiURL + trackingEventAPI     TrackingMessage   plimsaToken  5 s     (general queue)
//   decoded apiURL + "tracking/xpromo"    TrackingMessage   plimsaToken  5 s     (cross-promotion)
//   decoded apiURL + "tracking/impression" the impression   plimsaToken  30 s    (up to 3 attempts in a row)
//
// An impression report made while the network is unreachable (offline) is
// not tried: it waits in memory and goes out at the next resume or player
// id. Reports are never stored, since the stored backlog is the general
// queue's: one still unsent when the app quits is named in one error line
// (its endpoint and body), so a lost report never goes unnoticed.
//
// Every event carries a session id (a UUID text) that is renewed on a
// resume after a pause of more than MAX_SESSION_INTERRUPTED_TIME seconds.
// A damaged or truncated "tracking.bin" reads as an empty queue with one
// error line; it is overwritten (or deleted) at the next pause. The file is
// written whole through a temporary file, so a crash leaves the old or the
// new backlog.
//
// Log lines use the tag "[Plimsa]". Requests go through the back-end layer
// (src/services/backend) and never block a frame; everything runs on the
// main thread, in routines of the TrackingManager component.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "platform/sdk/sdk.h"
#include "src/core/settings/settings.h"
#include "src/core/singleton/singleton.h"
#include "src/core/utils/utils.h"
#include "src/services/backend/backend.h"

namespace Plimsa::SDK {

// ---- Records -----------------------------------------------------------------------

// One queued event: an element of both queues, of "tracking.bin" and of a batch.
struct TrackingEvent {
  static constexpr const char* RECORD_TYPE = "Plimsa.SDK.TrackingEvent";

  std::string eventName;
  std::string value;        // the event's value as text, may be ""
  std::int64_t timeInMs = 0;  // Utils::GetTimeStamp() when queued
  std::string id;           // the session id when queued
  std::string cfgId;        // the configuration id when queued
  std::string appVersion;   // buildVersion + "-" + buildNumber
  std::string level;        // the level text given by the caller

  bool operator==(const TrackingEvent&) const = default;
};
PLIMSA_JSON_RECORD(TrackingEvent, eventName, value, timeInMs, id, cfgId, appVersion, level)

// The JSON body of one batch, keys in this order.
struct TrackingMessage {
  std::string bundleId;      // the application's package identifier
  std::string country;       // DeviceInfo::Country()
  std::string device;        // DeviceInfo::DeviceModel()
  std::string platform;      // DeviceInfo::Platform()
  std::string plUid;         // DeviceInfo::PLUID() when sent
  std::string osVersion;     // DeviceInfo::OsVersion()
  std::string plSdkVersion = "0.7.9_sub";
  std::vector<TrackingEvent> subMessages;  // the batch, oldest first
};
PLIMSA_JSON_RECORD(TrackingMessage, bundleId, country, device, platform, plUid, osVersion, plSdkVersion, subMessages)

// ---- Name tables ---------------------------------------------------------------------

// The event names of the service layer.
class EventsDef {
 public:
  static constexpr const char* PRESS_UPDATEGAME_BUTTON = "press_update_button";
  static constexpr const char* PRESS_RATING = "android_rating";
  static constexpr const char* IMPRESSION_INTERSTITIAL = "impression_interstitial";
  static constexpr const char* IMPRESSION_BANNER = "impression_banner";
  static constexpr const char* IMPRESSION_REWARDED = "impression_rewarded_video";
  static constexpr const char* CLICKED_BANNER = "clicked_banner";
  static constexpr const char* CLICKED_INTERSTITAL = "clicked_interstitial";
  static constexpr const char* LOADED_INTERSTITAL = "loaded_interstitial";
  static constexpr const char* LOADED_REWARDED_VIDEO = "loaded_rewarded_video";
  static constexpr const char* LOADED_BANNER = "loaded_banner";
  static constexpr const char* CLOSED_INTERSTITIAL = "closed_interstitial";
  static constexpr const char* CLOSED_REWARDED_VIDEO = "closed_rewarded_video";
  static constexpr const char* CLICKED_REWARDED_VIDEO = "clicked_rewarded_video";
  static constexpr const char* REFRESHING_BANNER = "refreshing_banner";
  static constexpr const char* REWARD_RECEIVED = "video_reward_received";
  static constexpr const char* REWARDED_AVAILABILITY = "video_reward_availability";
  static constexpr const char* OPEN = "open";
  static constexpr const char* FIRST_OPEN = "first_open";
  static constexpr const char* LOADING_START = "loading_start";
  static constexpr const char* LOADING_END = "loading_end";
  static constexpr const char* LEVEL_ATTEMPTS = "level_attempts";
  static constexpr const char* COMPLETED_LEVEL = "completed_level";
  static constexpr const char* FACEBOOK_INVITE_FRIENDS = "invite_friends";
  static constexpr const char* FACEBOOK_LOGIN = "fb_login";
  static constexpr const char* FACEBOOK_LOGOUT = "fb_logout";
  static constexpr const char* CLICKED_CROSS_PROMO = "clicked_cross_promo";
  static constexpr const char* IMPRESSION_CROSS_PROMO = "impression_cross_promo";
  static constexpr const char* SOUND_MODE = "sound_mode";
  static constexpr const char* AUTHORIZATION_TRACKING_STATUS = "authorization_tracking_status";
};

// The local store keys (OfflineData) of the game.
class SaveString {
 public:
  static constexpr const char* CFGID = "CFGID";
  static constexpr const char* PLUID = "PLUID";
  static constexpr const char* NEED_ATHEN = "NEED_ATHEN";
  static constexpr const char* CONFIG_URL = "ConfigURL";
  static constexpr const char* BUILD_NUMBER = "BUILD_NUMBER";
  static constexpr const char* FBUID = "FBUID";
  static constexpr const char* SAVE_GAME_DATA = "SAVE_GAME_DATA";
  static constexpr const char* AUDIO_SETTING = "AUDIO_SETTING";
  static constexpr const char* LANGUAGE = "LANGUAGE";
  static constexpr const char* MAX_LTV = "MAX_LTV";
  static constexpr const char* INSTALL_TIME = "INSTALL_TIME";
};

// ---- The social SDK ---------------------------------------------------------------------

// What event tracking needs of the social-login SDK. The social-login module
// installs its own with SetSocialSdk; until then RecordingSocialSdk stands in.
class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  // Starts the SDK; onInitComplete runs once it is ready (possibly before
  // Init returns, possibly in a later frame).
  virtual void Init(std::function<void()> onInitComplete) = 0;
  // Reports that the app became active.
  virtual void ActivateApp() = 0;
  // Logs one app event: a name, a value to sum when there is one, no parameters.
  virtual void LogAppEvent(const std::string& eventName, std::optional<double> valueToSum) = 0;
};

// A local stand-in that is a social SDK for this machine only: Init
// completes at once, and everything it receives is kept in memory for
// whoever asks (tests, the developer console). Nothing leaves the process.
class RecordingSocialSdk : public SocialSdk {
 public:
  struct AppEvent {
    std::string eventName;
    std::optional<double> valueToSum;
    bool operator==(const AppEvent&) const = default;
  };

  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override { ++activations_; }
  void LogAppEvent(const std::string& eventName, std::optional<double> valueToSum) override;

  int InitCalls() const { return initCalls_; }
  int Activations() const { return activations_; }
  const std::vector<AppEvent>& Events() const { return events_; }

 private:
  bool initialized_ = false;
  int initCalls_ = 0;
  int activations_ = 0;
  std::vector<AppEvent> events_;
};

// The social SDK in use. Installing none puts back a fresh RecordingSocialSdk.
void SetSocialSdk(std::shared_ptr<SocialSdk> sdk);
SocialSdk& GetSocialSdk();

// The value to sum of an event value: the text read whole as a finite
// decimal number ("2.5" gives 2.5); none for "", "abc" or "2.5x".
std::optional<double> ParseValueToSum(std::string_view value);

// Copies one entry of the attribution SDK's event log into the social SDK's
// app-event log, when the social SDK is initialised: a named event as its
// name and value to sum, any other report as its kind ("level_start", ...),
// with the revenue as value to sum for a paid-revenue report.
void CopyAttributionEventToSocial(const platform::sdk::AttributionEvent& event);

// ---- TrackingManager ----------------------------------------------------------------------

class TrackingManager : public Utilities::SingletonPersistentAutoCreate<TrackingManager> {
 public:
  static constexpr int MAX_SESSION_INTERRUPTED_TIME = 60;  // seconds of pause that keep the session
  static constexpr std::size_t MAX_QUEUE = 3000;           // events in the general queue
  static constexpr float WAITING_TIME = 10.0f;             // seconds from the first event to a send
  static constexpr std::size_t MAX_EVENTS = 5;             // events per batch
  static constexpr const char* TRACKING_SAVE = "tracking.bin";
  static constexpr const char* impressionURL = "tracking/impression";
  static constexpr const char* xPromoEndpoint = "tracking/xpromo";
  static constexpr int EVENT_TIMEOUT_SECONDS = 5;
  static constexpr int IMPRESSION_TIMEOUT_SECONDS = 30;
  static constexpr int IMPRESSION_ATTEMPTS = 3;
  static constexpr float SECONDS_BETWEEN_BATCHES = 1.0f;

  // The local clock that session time-outs are measured on; tests set one
  // they can advance. An empty function puts back the system clock.
  using Clock = std::function<Utils::DateTime()>;
  static void SetClock(Clock clock);

  // ---- Engine steps
  // Stored "CFGID" (default "localConfig") when no configuration id is set
  // yet, then a session id.
  void Awake() override;
  // Paused: the pause starts now and the general queue is stored. Resumed:
  // a new session after a long pause, the social SDK's activation report,
  // and a forced send of both queues.
  void OnApplicationPause(bool paused) override;
  // The general queue is stored as on a pause.
  void OnApplicationQuit() override;

  // ---- Operations
  // Keeps the settings it needs (addresses, token, build version and number).
  void Initialize(const GameInfo& gameInfo);
  // Initialises the social SDK if needed, reports the app's activation, then
  // calls callback (when there is one).
  void FBAppActive(std::function<void()> callback);

  // Posts one paid impression record (its JSON form with keys in
  // declaration order, PLIMSA_JSON_RECORD) to "tracking/impression", in a
  // routine of its own, up to IMPRESSION_ATTEMPTS times in a row until one
  // is answered 200; then it is dropped, never stored. Any number run at
  // once. Offline it is held (no attempt) until the network is back at a
  // resume or SetPLUID; an attempt that finds the network gone holds it
  // again. Costs one JSON write; never waits.
  template <class T>
  void SendImpressionData(const T& eventData) {
    SendImpressionBody(GetBodyRawFromSerializeClass(eventData));
  }
  // The same with the body already written as JSON text.
  void SendImpressionBody(std::string bodyJson);

  // Queues a general event (after a copy to the social SDK's event log) and
  // triggers sending. Loads the stored queue first if needed; beyond
  // MAX_QUEUE the oldest event is dropped.
  void SendEvent(const std::string& eventName, const std::string& eventValue, const std::string& level);
  // The same on the cross-promotion queue, which has no size limit.
  void SendCrossPromoEvent(const std::string& eventName, const std::string& eventValue, const std::string& level);
  // Sets the player id that enables sending and forces both queues to send.
  void SetPLUID(const std::string& uid);
  // The configuration id stamped on events queued from now on.
  void SetCFGID(const std::string& cfgId);
  // Renews the session id when there is none or the last pause (or the
  // session's start) is more than MAX_SESSION_INTERRUPTED_TIME seconds ago.
  void GenerateUID();
  // The send triggers: five or more events, or forceSendAll, start the send
  // loop (unless one runs) and cancel the countdown; otherwise a non-empty
  // queue without a countdown starts one.
  void StartCheckSendEvents(bool forceSendAll);
  void StartCheckSendXPromoEvents(bool forceSendAll);

  // ---- State (tests, the developer console)
  // The general queue, oldest first (loaded from "tracking.bin" if needed).
  const std::deque<TrackingEvent>& Queue();
  const std::deque<TrackingEvent>& XPromoQueue() const { return xPromoQueue; }
  bool IsSendingEvent() const { return *isSendingEvent; }
  bool IsSendingXpromoEvent() const { return *isSendingXpromoEvent; }
  bool IsCountingDown() const { return waitingRoutine.IsRunning(); }
  bool IsXPromoCountingDown() const { return xPromoWaitingRoutine.IsRunning(); }
  const std::string& SessionId() const { return id; }
  const std::string& CfgId() const { return cfgId; }
  const std::string& PLUID() const { return plUID; }
  // Impression reports still running.
  int PendingImpressions() const { return *pendingImpressions; }
  // Impression reports held until the network is back.
  std::size_t HeldImpressions() const { return heldImpressions->size(); }

 private:
  struct Settings {
    std::string apiURL;
    std::string trackingEventAPI;
    std::string plimsaToken;
    std::string buildVersion;
    std::string buildNumber;
  };
  // Which of the two queues a check or a send works on.
  struct Lane {
    bool xPromo = false;
  };

  static Utils::DateTime Now();
  void EnsureQueueLoaded();
  void SaveTrackingEvents();
  TrackingEvent MakeEvent(const std::string& eventName, const std::string& eventValue, const std::string& level) const;
  void SendFBEvent(const std::string& eventName, const std::string& eventValue);
  void StartCheck(Lane lane, bool forceSendAll);
  engine::Routine Countdown(Lane lane);
  engine::Routine StartSendingEvents(Lane lane);
  engine::Routine SendingEvent(Lane lane, std::vector<TrackingEvent> batch);
  engine::Routine SendingImpressionEvent(std::string url, std::string token, std::string body);
  // Starts the held impression reports when the network is reachable.
  void SendHeldImpressions();
  // One error line per impression report that has not been delivered.
  void LogUndeliveredImpressions() const;
  TrackingMessage MakeMessage(std::vector<TrackingEvent> batch) const;
  std::string DecodedBase() const;

  std::optional<std::deque<TrackingEvent>> queue;  // none until first use
  std::deque<TrackingEvent> xPromoQueue;
  // Shared with the running loops, which clear them when they end or are stopped.
  std::shared_ptr<bool> isSendingEvent = std::make_shared<bool>(false);
  std::shared_ptr<bool> isSendingXpromoEvent = std::make_shared<bool>(false);
  std::shared_ptr<int> pendingImpressions = std::make_shared<int>(0);
  // Bodies of the reports running (by serial) and of those held offline;
  // shared with the running routines, which outlive no manager.
  std::shared_ptr<std::map<std::uint64_t, std::string>> runningImpressions =
      std::make_shared<std::map<std::uint64_t, std::string>>();
  std::shared_ptr<std::deque<std::string>> heldImpressions = std::make_shared<std::deque<std::string>>();
  std::uint64_t nextImpressionSerial = 0;
  std::string plUID;
  std::string id;
  std::string cfgId;
  std::optional<Settings> gameInfo;
  Utils::DateTime startPauseTime;  // set at Awake to 2000-01-01 00:00
  engine::RoutineHandle waitingRoutine;
  engine::RoutineHandle xPromoWaitingRoutine;
};

}  // namespace Plimsa::SDK
