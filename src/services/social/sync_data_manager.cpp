/*
 * Fetches the player's cloud record, compares it with the local one and uploads the local one,
 * each request running in its own routine. Two pieces of shared state steer this:
 * isWaitingForSyncData_ blocks uploads from the moment a fetch is asked for, and
 * isContactingServer_ counts the requests under way. A fetched record that differs is held in
 * onlineSaveData_ and announced by DataConflictEvent; OnChooseMyData or OnChooseServerData then
 * settles it.
 */
#include <nlohmann/json.hpp>

#include "platform/sdk/sdk.h"
#include "src/services/backend/backend.h"
#include "src/services/social/player_requests.h"
#include "src/services/social/social.h"

namespace Plimsa {

using SDK::ClassifyRequest;
using SDK::RequestOutcome;

namespace {

constexpr const char* TAG = "[Plimsa]";

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// Counts a request under way while it lives (also when its routine is stopped).
struct UnderWay {
  explicit UnderWay(std::shared_ptr<int> count) : count_(std::move(count)) { ++*count_; }
  ~UnderWay() { --*count_; }
  UnderWay(const UnderWay&) = delete;
  UnderWay& operator=(const UnderWay&) = delete;
  // Shares ownership of the counter, so the decrement still has a valid target if the routine is
  // destroyed after its manager.
  std::shared_ptr<int> count_;
};

// The facebook id of the player, while logged in.
std::string PlayerId() {
  FBManager* fb = FBManager::Instance();
  return fb ? fb->GetUserID() : "";
}

}  // namespace

void SyncDataManager::Awake() {
  SingletonPersistent::Awake();
  // A second copy of the component stops here, so the local record is loaded only by the instance
  // in use.
  if (Instance() != this) return;
  isConflictData_ = false;
  if (saveGameData) saveGameData->LoadLocal();
}

void SyncDataManager::OnApplicationFocus(bool focused) {
  if (!focused) ForceSynchronizeData(false);
}

void SyncDataManager::OnFacebookLogin() {
  std::string stored = OfflineData::GetString(FBUID_KEY, "");
  // A stored id made only of whitespace counts as absent. A real one ends the call, so a later
  // login under another id neither replaces it nor requests the PLUID from here.
  if (stored.find_first_not_of(" \t\r\n") != std::string::npos) return;
  OfflineData::SetString(FBUID_KEY, PlayerId());
  if (gameInfo) StartRoutine(SDK::DeviceInfo::Instance().RequestingPLUID(*gameInfo, false));
}

void SyncDataManager::OnSynchronizationData() {
  Logger::Info("OnSynchronizationData", "[Social]");
  // Set before the routine starts, so ForceSynchronizeData refuses uploads even while the request
  // is not yet sent.
  isWaitingForSyncData_ = true;
  StartRoutine(FetchingData());
}

engine::Routine SyncDataManager::FetchingData() {
  Logger::Info(std::string("FetchingData Call: ") + TrueFalse(IsContactingServer()), TAG);
  // This test has to come before underWay is created, since the routine's own count would
  // otherwise make it return.
  if (IsContactingServer() || !gameInfo || !saveGameData) co_return;
  UnderWay underWay(isContactingServer_);
  FetchInfo body{SDK::DeviceInfo::Instance().PLUID(), PlayerId(), platform::sdk::Device::ApplicationIdentifier()};
  platform::http::Request request = social_detail::PlayerRequest(
      *gameInfo, FETCH_API, SDK::GetBodyRawFromSerializeClass(body), social_detail::AccessToken(), TIMEOUT_SECONDS);
  SDK::SendRequest(request);
  co_await SDK::UntilDone(request);

  switch (ClassifyRequest(request)) {
    case RequestOutcome::Failure:
      // The pending flag stays: nothing uploads over a cloud record not yet seen.
      Logger::Error(std::string("FetchData Error: ") + FETCH_API + ": " + social_detail::ErrorText(request), TAG);
      break;
    case RequestOutcome::Success: {
      Logger::Info("FetchData info: " + request.Text(), TAG);
      // With exceptions turned off, unreadable text gives a discarded value, which is not an
      // object and so ends in the error branch below.
      nlohmann::json answer = nlohmann::json::parse(request.Text(), nullptr, false);
      std::string data;
      // The record arrives as JSON text inside a JSON string, hence the second parse further down.
      // The answer {"data":"{}"} gives data the text {}, while {"data":5} leaves it empty; both
      // count as no cloud record and lift the block on uploads.
      if (answer.is_object() && answer.contains("data") && answer["data"].is_string()) data = answer["data"].get<std::string>();
      if (!answer.is_object()) {
        // Not a fetch answer: treated as an unseen cloud record, so the choice stays open.
        Logger::Error(std::string("FetchData Error: ") + FETCH_API + ": the answer is not a JSON object", TAG);
        break;
      }
      if (data.empty() || data == "{}") {
        isWaitingForSyncData_ = false;
        Logger::Warning("Data empty on server", TAG);
        break;
      }
      nlohmann::json record = nlohmann::json::parse(data, nullptr, false);
      if (!record.is_object()) {
        Logger::Error(std::string("FetchData Error: ") + FETCH_API + ": the cloud record is not a JSON object", TAG);
        break;
      }
      try {
        // The conversion finishes before the assignment, so a record that throws leaves the
        // earlier onlineSaveData_ unchanged.
        onlineSaveData_ = record.get<SyncGameData>();
      } catch (const std::exception& e) {
        Logger::Error(std::string("FetchData Error: ") + FETCH_API + ": the cloud record is unreadable: " + e.what(), TAG);
        break;
      }
      Logger::Info("online Save Data: " + nlohmann::json(*onlineSaveData_).dump(), TAG);
      if (saveGameData->IsConflictWith(*onlineSaveData_)) {
        // The record and this flag are both in place before the event is raised, so a listener can
        // read them through OnlineData and IsConflictData.
        isConflictData_ = true;
        if (DataConflictEvent) DataConflictEvent->Raise();
      }
      break;
    }
    case RequestOutcome::OtherStatus:
      // Unlike a Failure, an answer with another status lifts the block on uploads.
      isWaitingForSyncData_ = false;
      Logger::Error(std::string("FetchData Error: ") + FETCH_API + ": " + social_detail::ErrorText(request) +
                        "  - with response code: " + std::to_string(request.ResponseCode()),
                    TAG);
      break;
  }
}

void SyncDataManager::OnChooseMyData() {
  // Must be cleared first, because ForceSynchronizeData returns without uploading while it is set.
  isWaitingForSyncData_ = false;
  ForceSynchronizeData(true);
}

void SyncDataManager::OnChooseServerData() {
  // Without a held cloud record the local one is left as it is, and only the waiting flag is
  // cleared.
  if (onlineSaveData_ && saveGameData) {
    saveGameData->SyncWithData(*onlineSaveData_);
    // Kept at once: the player chose, and a crash now must not bring the old record back.
    saveGameData->SaveLocal();
  }
  isWaitingForSyncData_ = false;
  // Dropping the record means a repeated call cannot overwrite later local progress with it.
  onlineSaveData_.reset();
}

// Forcing skips only the check for a request under way; the login, the waiting flag and both
// assets are required either way. With one request open, an unforced call returns, while a forced
// one starts a second and the count reaches 2.
void SyncDataManager::ForceSynchronizeData(bool forceSync) {
  FBManager* fb = FBManager::Instance();
  if (!fb || !fb->HasAccessToken() || isWaitingForSyncData_ || !gameInfo || !saveGameData) return;
  if (!forceSync && IsContactingServer()) return;
  Logger::Info("Synchronize Call", TAG);
  // Built now, while the player is still logged in (a logout follows at once).
  SyncInfo body{SDK::DeviceInfo::Instance().PLUID(), fb->GetUserID(), platform::sdk::Device::ApplicationIdentifier(),
                saveGameData->GetJSON()};
  StartRoutine(SynchronizingData(std::move(body), social_detail::AccessToken()));
}

// Both parameters are taken by value and live in the routine, so the upload sends the record and
// token as they were at the call, whatever changes while it waits. gameInfo is used unchecked here
// because ForceSynchronizeData has tested it.
engine::Routine SyncDataManager::SynchronizingData(SyncInfo body, std::string token) {
  UnderWay underWay(isContactingServer_);
  // Counted before the request is sent, so uploads that fail are included.
  ++uploadsStarted_;
  Logger::Info("SynchronizingData start", TAG);
  platform::http::Request request = social_detail::PlayerRequest(*gameInfo, SYNC_API, SDK::GetBodyRawFromSerializeClass(body),
                                                                 token, TIMEOUT_SECONDS);
  SDK::SendRequest(request);
  co_await SDK::UntilDone(request);
  // The local record is never touched here: a failed upload is repeated at
  // the next focus loss or logout.
  switch (ClassifyRequest(request)) {
    case RequestOutcome::Failure:
      Logger::Error(std::string("SynchronizingData Error: ") + SYNC_API + ": " + social_detail::ErrorText(request), TAG);
      break;
    case RequestOutcome::Success:
      Logger::Info("SynchronizingData info: " + request.Text(), TAG);
      break;
    case RequestOutcome::OtherStatus:
      Logger::Error(std::string("SynchronizingData Error: ") + SYNC_API + ": " + social_detail::ErrorText(request) +
                        "  - with response code: " + std::to_string(request.ResponseCode()),
                    TAG);
      break;
  }
}

// The quoted names are plain strings that the compiler does not compare with the members, so
// renaming a member does not change the name it is registered under.
DW_REGISTER_COMPONENT(SyncDataManager, "SyncDataManager") {
  t.Field("saveGameData", &SyncDataManager::saveGameData);
  t.Field("gameInfo", &SyncDataManager::gameInfo);
  t.Field("DataConflictEvent", &SyncDataManager::DataConflictEvent);
  t.Method("OnFacebookLogin", &SyncDataManager::OnFacebookLogin);
  t.Method("OnSynchronizationData", &SyncDataManager::OnSynchronizationData);
  t.Method("OnChooseMyData", &SyncDataManager::OnChooseMyData);
  t.Method("OnChooseServerData", &SyncDataManager::OnChooseServerData);
}

}  // namespace Plimsa
