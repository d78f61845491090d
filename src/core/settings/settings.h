#pragma once
// The game's settings records (namespace Plimsa):
//
// - GameInfo: the build's fixed settings (back-end address, endpoint paths,
//   access tokens, mediation key, build number and version), a shared asset
//   authored as content in resources/Settings/GameInfo.json. No value lives
//   in code: tokens and keys are content, so a build for another back-end
//   changes only that file.
// - GameConfig with AdsFrequencyDef: the configuration the back-end delivers,
//   with the defaults of a newly made record for when nothing arrives. It is
//   read from JSON by field name and cached with the binary object
//   serialiser (RECORD_TYPE names it there).
// - VersionData: the body of the new-version request.
//
// PLIMSA_JSON_RECORD gives a plain record its JSON form: read by field name
// (missing keys keep the record's defaults, unknown keys are ignored) and
// written as an object whose keys follow the declaration order when written
// to nlohmann::ordered_json, which is how request bodies go out.
// Main thread only, like the rest of the game.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"

// Declares to_json / from_json for a record with nlohmann::json (fields by
// name, missing keys keep their defaults) and to_json with
// nlohmann::ordered_json (keys in the order given, which must be the
// declaration order). Use it at namespace scope beside the record.
#define PLIMSA_JSON_RECORD(Type, ...)                                                      \
  inline void to_json(nlohmann::ordered_json& nlohmann_json_j, const Type& nlohmann_json_t) { \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                \
  }                                                                                         \
  NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Type, __VA_ARGS__)

namespace Plimsa {

// ---- GameInfo -----------------------------------------------------------------

class GameInfo : public engine::Asset {
 public:
  // Resource path of the game's settings asset.
  static constexpr const char* ASSET_PATH = "Settings/GameInfo";

  // The back-end's base address as Base64 text; decoded it ends with "/" and
  // an endpoint path is appended to it directly.
  std::string apiURL;
  std::string remoteConfigAPI;     // path of the configuration endpoint
  std::string trackingEventAPI;    // path of the event-tracking endpoint
  std::string trackingConnectAPI;  // not used by the game
  std::string playerAuthAPI;       // not used by the game (the path is a constant of DeviceInfo)
  std::string MediationKey;        // the ad mediation SDK key
  std::string plimsaToken;         // token of the authentication and tracking requests
  std::string plimsaToken_android; // token of every other back-end request
  std::string iOSAppID;            // not used on this platform
  std::string FBAppID;             // not used by the game's code
  std::string buildNumber;         // decimal text
  std::string buildVersion;        // the version name

  // Both give plimsaToken_android.
  const std::string& GetToken() const { return plimsaToken_android; }
  const std::string& GetPLToken() const { return plimsaToken_android; }

  // The base address every request of this run starts with: the address set
  // with OverrideServer when there is one, else apiURL decoded (Base64; "" and
  // an error line when it is not Base64). Costs one decode.
  std::string DecodedApiURL() const;

  // buildNumber as an int; nullopt unless it is plain decimal text that fits
  // an int (a settings error the caller reports).
  std::optional<int> BuildNumberValue() const;

  // The settings asset of the running world (ASSET_PATH); nullptr, with the
  // asset database's log line, when it is missing or malformed.
  static GameInfo* Load();

  // Replaces the decoded base address for the rest of the run (the --server
  // option). Only http and https addresses with a host are taken; a missing
  // final "/" is added. Returns "" when the address was taken, else a
  // message for the player saying why not (the old address stays).
  static std::string OverrideServer(std::string_view url);
  // Drops the override: apiURL applies again.
  static void ClearServerOverride();
  // The override in force, "" when none.
  static const std::string& ServerOverride();
};

// ---- GameConfig ---------------------------------------------------------------

// Ad timing; whole seconds except NumOfRetry.
struct AdsFrequencyDef {
  static constexpr const char* RECORD_TYPE = "Plimsa.AdsFrequencyDef";
  int DelayLoadBanner = 5;  // earliest banner after the banner was set up
  int DelayLoadRV = 5;      // delay of the rewarded-video reload after the first load
  int DelayLoadInt = 30;    // not read by the game
  int Interstitial = 90;    // minimum time between two interstitials
  int RetryTime = 10;       // wait before reloading an ad that failed to load
  int WaitingTime = 10;     // the longer wait after a run of failures
  int NumOfRetry = 3;       // length of the run of failures answered with RetryTime

  bool operator==(const AdsFrequencyDef&) const = default;
};
PLIMSA_JSON_RECORD(AdsFrequencyDef, DelayLoadBanner, DelayLoadRV, DelayLoadInt, Interstitial, RetryTime, WaitingTime,
                   NumOfRetry)

struct GameConfig {
  static constexpr const char* RECORD_TYPE = "Plimsa.GameConfig";
  // The community-chat invite the settings screen opens when the back-end names none.
  static constexpr const char* DEFAULT_DISCORD_LINK = "https://discord.gg/doodlewick";

  std::string cfgId = "localConfig";  // stored as "CFGID", read back into tracking
  std::string debugCode;              // unlocks the debug mode; "" cannot be entered
  int pushNotificationMinLevel = 15;  // levels to play before push registration
  int reviewLevel = 10;               // level index of the rating screen
  bool showBuildInfo = false;         // not read by the game
  // None when the configuration names no ad timing: the ad mediation keeps its own.
  std::optional<AdsFrequencyDef> adsFrequencyDef;
  bool showCrossPromote = true;
  // The ordered level (scene) names; none when the configuration has no list,
  // and the start-up then keeps waiting for one.
  std::optional<std::vector<std::string>> levelsData;
  std::string discordLink = DEFAULT_DISCORD_LINK;
  int attMinLevel = 2;  // levels to play before the ads start
  bool checkiOS145 = false;

  bool operator==(const GameConfig&) const = default;
};

// JSON by field name. A missing key or a null value keeps the default (none
// for adsFrequencyDef and levelsData); unknown keys are ignored; a value of
// the wrong kind (text for a number, a list holding a non-text) throws
// nlohmann::json::exception, which readers report as an unusable record.
void to_json(nlohmann::json& j, const GameConfig& config);
void from_json(const nlohmann::json& j, GameConfig& config);

// Reads a configuration file's text; throws std::runtime_error (not JSON, not
// an object) or nlohmann::json::exception (a field of the wrong kind).
GameConfig ParseGameConfig(std::string_view text);

// ---- VersionData --------------------------------------------------------------

struct VersionData {
  std::string bundleId;
  std::string platform;

  VersionData() = default;
  VersionData(std::string bundleId, std::string platform)
      : bundleId(std::move(bundleId)), platform(std::move(platform)) {}
};
PLIMSA_JSON_RECORD(VersionData, bundleId, platform)

}  // namespace Plimsa
