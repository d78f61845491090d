#pragma once
// DeviceInfo: the device's facts and the player ids. Part of backend.h.
//
// Two ids exist. PLUID, the player id every back-end body carries in its
// plUid field, is the attribution SDK's user id. plUID is made here once per
// installation (a random UUID kept in the store as "PLUID") and goes out
// only in the authentication request.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/core.h"
#include "src/core/settings/settings.h"
#include "src/core/singleton/singleton.h"

namespace Plimsa::SDK {

// Body of "player/auth/v2", fields in this order.
struct AuthenInfo {
  std::string advertisingId;      // "" when limited ad tracking is 1
  std::string developerDeviceId;  // the platform's device id
  std::string bundleId;           // the application's package id
  std::string platform;           // "Android"
  std::string country;            // upper case, possibly ""
  std::string device;             // the device model
  std::string osVersion;          // the operating-system description
  std::string plUid;              // the locally made plUID (not PLUID)
  std::string facebookId;         // always ""
};
PLIMSA_JSON_RECORD(AuthenInfo, advertisingId, developerDeviceId, bundleId, platform, country, device, osVersion, plUid,
                   facebookId)

class DeviceInfo : public Utilities::Singleton<DeviceInfo> {
 public:
  static constexpr const char* TAG = "[DeviceInfo]";
  static constexpr const char* AUTHEN_V2 = "player/auth/v2";
  // The back-end knows this build by the platform name and token of the
  // Android build, which the desktop build shares.
  static constexpr const char* PLATFORM_NAME = "Android";
  static constexpr int AUTHEN_TIMEOUT_SECONDS = 5;
  static constexpr const char* PLUID_KEY = "PLUID";
  static constexpr const char* NEED_AUTHEN_KEY = "NEED_ATHEN";

  DeviceInfo();

  // Collects the device's facts once (model, device id, country, advertising
  // id, the stored or a new plUID, OS description, platform), logging each
  // step under "[DeviceInfo]", then calls callback (may be empty) before
  // returning. Later calls return at once without calling it. Also lets
  // every Logger line carry the player id from now on. Costs a few small
  // file reads.
  void Init(std::function<void()> callback);

  // The id a forced authentication answer hands out: the text under the key
  // "pluid" in any letter case; "" when the answer is not a JSON object or
  // names none. Costs one JSON parse of the answer.
  static std::string PluidOfAnswer(std::string_view answer);

  const std::string& Platform() const { return platform_; }
  const std::string& AdvertisingID() const { return advertisingID_; }
  const std::string& DeveloperDeviceID() const { return developerDeviceID_; }
  int LimitedAdTrackingInteger() const { return limitedAdTrackingInteger_; }
  const std::string& DeviceModel() const { return deviceModel_; }
  const std::string& OsVersion() const { return osVersion_; }
  // The country code in upper case; while it is empty the plugin is asked
  // again (a failure logs under "[DeviceInfo-country]" and gives "").
  std::string Country();
  // The player id: the attribution SDK's user id, "" while that SDK has no
  // instance or has not started. Read anew on every call.
  std::string PLUID() const;
  // The locally made id sent with the authentication request.
  const std::string& LocalPLUID() const { return plUID_; }
  bool ShouldTrackFirstOpen() const { return shouldTrackFirstOpen_; }
  bool ShouldReAuthen() const { return shouldAuthen_; }
  bool IsInitialized() const { return isInitialized_; }
  bool IsRequestingPLUID() const { return *isRequestingPLUID_; }

  // Routine: posts AuthenInfo to the decoded base address + "player/auth/v2"
  // with gameInfo.plimsaToken and a 5 s time-out, and logs the outcome under
  // "[Plimsa]". Ends at once, sending nothing, while another unforced one is
  // under way and force is false. Only a forced call reads the answer: a
  // JSON object whose "pluid" key (any letter case) holds a non-empty text
  // replaces plUID and the stored "PLUID". Failures are logged and
  // swallowed. gameInfo is read before the first wait only.
  engine::Routine RequestingPLUID(const GameInfo& gameInfo, bool force);

  // Forgets the instance so that the next Instance() is a fresh one, as in a
  // new launch (tests). Only while none of its routines runs.
  static void ResetInstance() { _instance.reset(); }

 private:
  void GeneratePLUID();

  std::string platform_;
  std::string advertisingID_;
  std::string developerDeviceID_;
  int limitedAdTrackingInteger_ = 0;
  std::string country_;
  std::string deviceModel_;
  std::string osVersion_;
  std::string plUID_;
  bool isInitialized_ = false;
  bool shouldAuthen_ = false;
  bool shouldTrackFirstOpen_ = false;
  // Shared with running routines, which clear it when they end or are stopped.
  std::shared_ptr<bool> isRequestingPLUID_ = std::make_shared<bool>(false);
};

}  // namespace Plimsa::SDK
