/*
 * Gathers the facts that identify this device and installation, keeps them in memory, and posts
 * them to the back-end's authentication endpoint. Init has to run first, because RequestingPLUID
 * sends the members as Init left them and asks the platform again only for the package id. The
 * locally made id survives launches in OfflineData, and a forced authentication may replace it
 * with the id from the answer.
 */
#include "src/services/backend/device_info.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/sdk/sdk.h"
#include "src/core/utils/utils.h"
#include "src/services/backend/clear_on_exit.h"
#include "src/services/backend/plimsa_sdk.h"
#include "src/services/backend/requests.h"

namespace Plimsa::SDK {

namespace {

// The lambda takes unsigned char because std::toupper is undefined for negative values, which a
// plain char holding a non-ASCII byte can have.
std::string UpperAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

DeviceInfo::DeviceInfo() = default;

// Goes through the top-level keys only and returns the first match that holds a text; a match with
// another type is passed over and the search goes on. Keys are visited in sorted order, so
// {"PLUID":"a","pluid":"b"} gives "a".
std::string DeviceInfo::PluidOfAnswer(std::string_view answer) {
  // With exceptions turned off, malformed text yields a discarded value, which the next line
  // tests.
  nlohmann::json j = nlohmann::json::parse(answer, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return {};
  for (const auto& [key, value] : j.items())
    if (LowerAscii(key) == "pluid" && value.is_string()) return value.get<std::string>();
  return {};
}

void DeviceInfo::Init(std::function<void()> callback) {
  if (isInitialized_) return;
  // Set before the work starts, so a call to Init made from the callback returns at once.
  isInitialized_ = true;
  Logger::SetUserIdProvider([] { return platform::sdk::Attribution::UserId(); });

  deviceModel_ = platform::sdk::Device::Model();
  developerDeviceID_ = platform::sdk::Device::UniqueDeviceId();

  Logger::Important("Start Getting Country", TAG);
  try {
    // The plugin call throws on failure. Catching it here keeps Init going with an empty country,
    // which Country() tries to fill in later.
    country_ = UpperAscii(PlimsaSDK::GetCountryCode());
  } catch (const std::exception& e) {
    Logger::Error(e.what(), TAG);
    country_.clear();
  }
  Logger::Important("Getting Country: " + country_, TAG);

  Logger::Important("Getting Advertising ID", TAG);
  try {
    advertisingID_ = PlimsaSDK::GetAdvertisingIdentifier();
  } catch (const std::exception& e) {
    Logger::Error(e.what(), TAG);
    advertisingID_.clear();
  }
  Logger::Important("Got Advertising ID:" + advertisingID_, TAG);

  Logger::Important("Get limitedAdTrackingInteger", TAG);
  // Derived from the id alone: an opt-out and a failed plugin call both leave it empty, and both
  // count as limited tracking (1).
  limitedAdTrackingInteger_ = advertisingID_.empty() ? 1 : 0;
  Logger::Important("Getting limitedAdTrackingInteger:" + std::to_string(limitedAdTrackingInteger_), TAG);

  plUID_ = OfflineData::GetString(PLUID_KEY, "");
  // No stored id means a new installation: GeneratePLUID makes one and raises the authentication
  // flags itself. Otherwise the flag comes from the store.
  if (plUID_.empty()) {
    GeneratePLUID();
  } else {
    shouldAuthen_ = OfflineData::GetBool(NEED_AUTHEN_KEY, false);
  }

  osVersion_ = platform::sdk::Device::OsDescription();
  platform_ = PLATFORM_NAME;
  Logger::Important("Init Device Done", TAG);
  if (callback) callback();
}

// Does nothing once an id exists, so an installation's id is not overwritten here. The id and the
// need to authenticate are stored together, so a later launch finds both.
void DeviceInfo::GeneratePLUID() {
  if (!plUID_.empty()) return;
  plUID_ = platform::sdk::RandomUuidV4();
  OfflineData::SetString(PLUID_KEY, plUID_);
  OfflineData::SetBool(NEED_AUTHEN_KEY, true);
  shouldAuthen_ = true;
  shouldTrackFirstOpen_ = true;
}

std::string DeviceInfo::Country() {
  if (!country_.empty()) return country_;
  try {
    country_ = UpperAscii(PlimsaSDK::GetCountryCode());
  } catch (const std::exception& e) {
    Logger::Error(e.what(), "[DeviceInfo-country]");
    country_.clear();
  }
  return country_;
}

std::string DeviceInfo::PLUID() const { return platform::sdk::Attribution::UserId(); }

// The flag is shared by all calls, but only an unforced call respects it. The request lives in the
// routine's frame, which keeps it alive across the wait as UntilDone requires.
engine::Routine DeviceInfo::RequestingPLUID(const GameInfo& gameInfo, bool force) {
  if (!force && *isRequestingPLUID_) co_return;
  Logger::Info("[Authen] Start Request", Logger::TAG);
  *isRequestingPLUID_ = true;
  // From here on every way out, including the routine being destroyed during the wait, lowers the
  // flag again.
  ClearOnExit clearFlag(isRequestingPLUID_);

  std::string url = gameInfo.DecodedApiURL() + AUTHEN_V2;
  if (limitedAdTrackingInteger_ != 0) advertisingID_.clear();
  AuthenInfo info;
  info.advertisingId = advertisingID_;
  info.developerDeviceId = developerDeviceID_;
  info.bundleId = platform::sdk::Device::ApplicationIdentifier();
  info.platform = PLATFORM_NAME;
  // Uses the country already held and does not ask the plugin again, so it may go out empty.
  info.country = country_;
  info.device = deviceModel_;
  info.osVersion = osVersion_;
  info.plUid = plUID_;
  info.facebookId = "";
  platform::http::Request request =
      GetRequest(url, "POST", gameInfo.plimsaToken, GetBodyRawFromSerializeClass(info), AUTHEN_TIMEOUT_SECONDS);
  SendRequest(request);
  co_await UntilDone(request);

  std::string status = std::to_string(request.ResponseCode());
  switch (ClassifyRequest(request)) {
    case RequestOutcome::Failure:
      Logger::Error(status + " - Authen Error with message: " + request.Error(), Logger::TAG);
      break;
    case RequestOutcome::Success:
      Logger::Error(status + "Authen response - Message: " + request.Text(), Logger::TAG);
      // Only a warning: PluidOfAnswer returns "" for such an answer, so the id stays as it was.
      if (!nlohmann::json::parse(request.Text(), nullptr, false).is_object())
        Logger::Warning("[Authen]the answer of " + platform::http::UrlForLog(request.Url()) +
                            " is not a JSON object; the player id is kept",
                        Logger::TAG);
      if (force) {
        // An empty id is not accepted, since storing it would make the next launch generate a new
        // one.
        if (std::string id = PluidOfAnswer(request.Text()); !id.empty()) {
          plUID_ = id;
          OfflineData::SetString(PLUID_KEY, plUID_);
        }
        Logger::Info("[Authen]Response PLUID: " + plUID_, Logger::TAG);
      }
      break;
    case RequestOutcome::OtherStatus:
      Logger::Warning("[Authen]Response code: " + status, Logger::TAG);
      break;
  }
}

}  // namespace Plimsa::SDK
