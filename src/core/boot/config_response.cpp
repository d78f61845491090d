/*
 * Passes what the back-end and the settings supply on to the rest of the game: a received
 * configuration goes to GameApplication and the ad timing hook, the player id to push,
 * cross-promotion and mediation. The level override sits in a function-level static, outside any
 * Boot, and is read only when a configuration arrives, so setting it changes no list by itself.
 */
#include "src/core/boot/boot.h"
#include "src/core/progression/progression.h"
#include "src/core/utils/utils.h"
#include "src/services/remoteconfig/remoteconfig.h"

namespace {
std::vector<std::string>& LevelOverride() {
  static std::vector<std::string> levels;
  return levels;
}
// The names of a list that are plain scene names; the others (a path, an
// empty name) are refused with one line, since a name from outside must
// never reach a file path.
std::vector<std::string> PlainLevelNames(const std::vector<std::string>& names, const std::string& cfgId) {
  std::vector<std::string> plain;
  std::string refused;
  for (const std::string& name : names) {
    if (Plimsa::SDK::RemoteConfig::IsPlainLevelName(name)) plain.push_back(name);
    else refused += (refused.empty() ? "\"" : ", \"") + name + "\"";
  }
  // Even an empty name adds its two quotes to the text, so refused is empty only when no name was
  // dropped. Refusing a/b and an empty name logs "a/b", "" in one line.
  if (!refused.empty())
    Logger::Error("configuration " + cfgId + ": refusing level names that are not plain scene names: " + refused,
                  Boot::TAG);
  return plain;
}

}  // namespace

void Boot::OverrideLevelList(std::vector<std::string> levels) { LevelOverride() = std::move(levels); }
const std::vector<std::string>& Boot::LevelListOverride() { return LevelOverride(); }

void Boot::onInitFinished() {
  GameApplication* app = GameApplication::Instance();
  if (!app) return;
  app->isAdqualityReady = true;
  app->OnCheckSetupAds();
}

// Can run more than once, at start-up and again after a focus re-check, and each run overwrites
// the earlier values. The configuration id is stored even when there is no GameApplication to take
// the rest.
void Boot::OnGameConfigResponse(const Plimsa::GameConfig& config) {
  onInitFinished();
  OfflineData::SetString(CFGID_KEY, config.cfgId);
  if (GameApplication* app = GameApplication::Instance()) {
    app->PushNotificationMinLevel = config.pushNotificationMinLevel;
    app->reviewLevel = config.reviewLevel;
    app->discordLink = config.discordLink;
    app->attMinLevel = config.attMinLevel;
    app->checkiOS145 = config.checkiOS145;
    // The call inside onInitFinished ran before the fields above were copied; this second one sees
    // the new values.
    app->OnCheckSetupAds();
    app->showCrossPromote = config.showCrossPromote;
    // A configuration without a list keeps the one there is.
    if (!LevelOverride().empty()) app->GenerateLevelList(LevelOverride());
    else if (config.levelsData) app->GenerateLevelList(PlainLevelNames(*config.levelsData, config.cfgId));
  } else {
    Logger::Error("no GameApplication in the start-up scene: the configuration " + config.cfgId + " is not applied", TAG);
  }
  if (config.adsFrequencyDef) {
    // Works on a copy because config is const. A zero means "not set": NumOfRetry 0, WaitingTime 5
    // and RetryTime 0 go out as 3, 5 and 2.
    Plimsa::AdsFrequencyDef frequency = *config.adsFrequencyDef;
    if (frequency.NumOfRetry == 0) frequency.NumOfRetry = 3;
    if (frequency.WaitingTime == 0) frequency.WaitingTime = 2;
    if (frequency.RetryTime == 0) frequency.RetryTime = 2;
    if (Hooks().setAdsFrequency) Hooks().setAdsFrequency(frequency);
  }
  if (GameApplication* app = GameApplication::Instance()) app->SetDebugCode(config.debugCode);
}

// Needs gameInfo to be set. The start routine calls this before it requests a missing id, so plUid
// may be empty, and calls it again online when the id is already known.
void Boot::OnPLUIDCallback(const std::string& plUid) {
  const BootHooks& hooks = Hooks();
  if (hooks.pushSetupInfo) hooks.pushSetupInfo(*gameInfo, plUid);
  if (hooks.crossPromoCheckLink) hooks.crossPromoCheckLink(*gameInfo);
  if (hooks.mediationSetUserId) hooks.mediationSetUserId(plUid);
}

void Boot::SetupAds() {
  const BootHooks& hooks = Hooks();
  // An empty hook counts as initialised, so mediationInitialize is then skipped and, without a
  // handler hook either, attribution starts at once.
  bool initialized = !hooks.mediationIsInitialized || hooks.mediationIsInitialized();
  if (!initialized && hooks.mediationInitialize) hooks.mediationInitialize(gameInfo ? gameInfo->MediationKey : "");
  auto startAttribution = [] { platform::sdk::Attribution::Start(); };
  if (hooks.addMediationInitializedHandler) hooks.addMediationInitializedHandler(startAttribution);
  else startAttribution();
}
