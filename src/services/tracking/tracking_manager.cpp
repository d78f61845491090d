/*
 * Builds tracking events, stamps them with a session id and a configuration id, and queues them
 * for sending. SendEvent fills the queue that is kept in a save file, SendCrossPromoEvent a second
 * one in memory; both also offer the event to the social SDK. The stored queue is read on first
 * use and written back on pause and quit. startPauseTime links a pause to the next resume, where
 * its age decides whether the session id is renewed.
 */
#include "src/core/utils/utils.h"
#include "src/services/tracking/tracking.h"

// A scene may place the manager; otherwise it makes itself when first reached.
DW_REGISTER_COMPONENT(Plimsa::SDK::TrackingManager, "Plimsa.SDK.TrackingManager") {}

namespace Plimsa::SDK {

namespace {

// The static sits inside the function so that it is built on first use, whatever order other
// static objects are initialised in.
TrackingManager::Clock& ClockSource() {
  static TrackingManager::Clock clock;
  return clock;
}

// 2000-01-01 00:00 UTC: a session start so old that the first check always renews.
constexpr std::chrono::seconds Y2000{946684800};

}  // namespace

// An empty clock brings the system time back, because Now tests the stored function before calling
// it.
void TrackingManager::SetClock(Clock clock) { ClockSource() = std::move(clock); }

Utils::DateTime TrackingManager::Now() {
  if (const Clock& clock = ClockSource()) return clock();
  return std::chrono::system_clock::now();
}

void TrackingManager::Awake() {
  SingletonPersistentAutoCreate::Awake();
  // A duplicate stops here and makes no session id of its own.
  if (_instance && _instance.Get() != this) return;
  startPauseTime = Utils::DateTime(Y2000);
  if (cfgId.empty()) cfgId = OfflineData::GetString(SaveString::CFGID, "localConfig");
  GenerateUID();
}

void TrackingManager::Initialize(const GameInfo& info) {
  gameInfo = Settings{info.apiURL, info.trackingEventAPI, info.plimsaToken, info.buildVersion, info.buildNumber};
}

// Keeps the id while startPauseTime is at most MAX_SESSION_INTERRUPTED_TIME seconds old; a longer
// gap or an empty id gives a new random one. Events already queued keep the id that MakeEvent
// wrote into them.
void TrackingManager::GenerateUID() {
  if (!id.empty() && Now() - startPauseTime <= std::chrono::seconds(MAX_SESSION_INTERRUPTED_TIME)) return;
  id = platform::sdk::RandomUuidV4();
  startPauseTime = Now();
}

void TrackingManager::SetPLUID(const std::string& uid) {
  plUID = uid;
  StartCheckSendEvents(true);
  StartCheckSendXPromoEvents(true);
  SendHeldImpressions();
}

void TrackingManager::SetCFGID(const std::string& newCfgId) { cfgId = newCfgId; }

void TrackingManager::FBAppActive(std::function<void()> callback) {
  SocialSdk& sdk = GetSocialSdk();
  // The callback moves into the lambda, which may outlive this call when Init takes it; with the
  // SDK already initialised it runs before this method returns.
  auto activate = [callback = std::move(callback)] {
    GetSocialSdk().ActivateApp();
    if (callback) callback();
  };
  if (!sdk.IsInitialized()) sdk.Init(std::move(activate));
  else activate();
}

void TrackingManager::SendFBEvent(const std::string& eventName, const std::string& eventValue) {
  SocialSdk& sdk = GetSocialSdk();
  if (sdk.IsInitialized()) sdk.LogAppEvent(eventName, ParseValueToSum(eventValue));
}

TrackingEvent TrackingManager::MakeEvent(const std::string& eventName, const std::string& eventValue,
                                         const std::string& level) const {
  TrackingEvent event;
  event.eventName = eventName;
  event.value = eventValue;
  event.timeInMs = Utils::GetTimeStamp();
  event.id = id;
  event.cfgId = cfgId;
  // Version "1.2" and build "45" give "1.2-45"; before Initialize there is no gameInfo and
  // appVersion is left alone.
  if (gameInfo) event.appVersion = gameInfo->buildVersion + "-" + gameInfo->buildNumber;
  event.level = level;
  return event;
}

void TrackingManager::SendEvent(const std::string& eventName, const std::string& eventValue, const std::string& level) {
  SendFBEvent(eventName, eventValue);
  // The backlog must be loaded before the push, so that older events stay in front and are the
  // first to go when the queue exceeds MAX_QUEUE.
  EnsureQueueLoaded();
  queue->push_back(MakeEvent(eventName, eventValue, level));
  while (queue->size() > MAX_QUEUE) queue->pop_front();
  StartCheckSendEvents(false);
}

void TrackingManager::SendCrossPromoEvent(const std::string& eventName, const std::string& eventValue,
                                          const std::string& level) {
  SendFBEvent(eventName, eventValue);
  xPromoQueue.push_back(MakeEvent(eventName, eventValue, level));
  StartCheckSendXPromoEvents(false);
}

const std::deque<TrackingEvent>& TrackingManager::Queue() {
  EnsureQueueLoaded();
  return *queue;
}

// ---- The stored backlog ----------------------------------------------------------------

void TrackingManager::EnsureQueueLoaded() {
  if (queue) return;
  // The empty queue is made before the file is read, so a missing or unreadable file still leaves
  // a usable queue and is not tried again in this run.
  queue.emplace();
  if (!Utils::IsSaveFileExist(TRACKING_SAVE)) return;
  try {
    std::vector<TrackingEvent> stored = Utils::LoadFile<std::vector<TrackingEvent>>(TRACKING_SAVE);
    queue->assign(stored.begin(), stored.end());
    // A file written by a build with a larger cap still obeys this one's.
    while (queue->size() > MAX_QUEUE) queue->pop_front();
  } catch (const std::exception& e) {
    Logger::Error(std::string("[TrackingEvents]: ") + TRACKING_SAVE + " is unreadable, starting with no backlog: " +
                      e.what(),
                  Logger::TAG);
  }
}

void TrackingManager::SaveTrackingEvents() {
  // Without this load, a pause before the first event would find no queue to look at, and the
  // stored backlog could not be told from an empty one.
  EnsureQueueLoaded();
  if (queue->empty()) {
    Utils::DeleteSaveFile(TRACKING_SAVE);
    return;
  }
  // SaveFile logs its own failures and leaves the previous file whole.
  try {
    Utils::SaveFile(std::vector<TrackingEvent>(queue->begin(), queue->end()), TRACKING_SAVE);
  } catch (const std::exception& e) {
    Logger::Error(std::string("[TrackingEvents]: ") + e.what(), Logger::TAG);
  }
}

void TrackingManager::OnApplicationPause(bool paused) {
  if (paused) {
    startPauseTime = Now();
    SaveTrackingEvents();
    return;
  }
  // The id is settled before the sends below, so whatever is built from here on carries the right
  // session.
  GenerateUID();
  FBAppActive(nullptr);
  StartCheckSendEvents(true);
  StartCheckSendXPromoEvents(true);
  SendHeldImpressions();
}

void TrackingManager::OnApplicationQuit() {
  SaveTrackingEvents();
  LogUndeliveredImpressions();
}

}  // namespace Plimsa::SDK
