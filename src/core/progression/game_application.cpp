/*
 * Registers the component, resets its run state at start-up and decides when ads, banner and push
 * registration may begin. Each of the three has a flag that stops repeated checks from starting it
 * again. Every hook is tested before its call, since the part that installs it may start later.
 */
#include "src/core/progression/game_application.h"

#include "src/core/utils/utils.h"

DW_REGISTER_COMPONENT(GameApplication, "GameApplication") {
  t.Field("InitPushEvent", &GameApplication::InitPushEvent);
  t.Field("discordLink", &GameApplication::discordLink);
  t.Field("PushNotificationMinLevel", &GameApplication::PushNotificationMinLevel);
  t.Field("reviewLevel", &GameApplication::reviewLevel);
  t.Field("interstitialTime", &GameApplication::interstitialTime);
  t.Field("showCrossPromote", &GameApplication::showCrossPromote);
  t.Field("attMinLevel", &GameApplication::attMinLevel);
  t.Field("checkiOS145", &GameApplication::checkiOS145);
}

DW_REGISTER_COMPONENT(Terminal, "Terminal") {}

// A function-local static exists from its first use, so parts can install hooks before any
// GameApplication does.
GameApplicationHooks& GameApplication::Hooks() {
  static GameApplicationHooks hooks;
  return hooks;
}

void GameApplication::Awake() {
  SingletonPersistent::Awake();
  // The base Awake runs first because it settles which object is the instance; any other copy
  // leaves here.
  if (Instance() != this) return;
  savedLevelHashes.clear();
  hasShowAtt = OfflineData::GetBool(HAS_SHOW_ATT, false);
  levelIndices.clear();
  currentGame = nullptr;
  isDebugMode = false;
  scenesInBuild.clear();
  // Index 0 is the start-up scene itself.
  for (int i = 1; i < engine::SceneManager::SceneCountInBuildSettings(); ++i) {
    std::string path = engine::SceneManager::GetScenePathByBuildIndex(i);
    // Cuts folder and extension: "Levels/Maze_3.json" gives "Maze_3". A dot before the last slash
    // belongs to a folder, so "v1.2/Maze" gives "Maze".
    size_t slash = path.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    size_t end = dot == std::string::npos || dot < start ? path.size() : dot;
    scenesInBuild.push_back(path.substr(start, end - start));
  }
}

void GameApplication::RegisterPN() {
  // Saved levels and the position in the unplayed list add up: 5 played before and position 10
  // reach a minimum of 15.
  if (hasRegisteredPN || levelIndexPos + numPlayedLevels < PushNotificationMinLevel) return;
  hasRegisteredPN = true;
  if (BasicEvent* event = InitPushEvent.Get()) event->Raise();
}

void GameApplication::SetupAds() {
  const GameApplicationHooks& hooks = Hooks();
  // The flag is set only after all conditions hold, so a call that comes too early can be
  // repeated.
  if (!hooks.bootExists || !hooks.bootExists() || iSCallSetup || !isAdqualityReady) return;
  iSCallSetup = true;
  if (hooks.bootSetupAds) hooks.bootSetupAds();
}

void GameApplication::CheckSetupAds() {
  // Strictly greater, unlike the push check: with a minimum of 2, the sum must reach 3.
  if (levelIndexPos + numPlayedLevels > attMinLevel) SetupAds();
}

void GameApplication::ShowBanner() {
  const GameApplicationHooks& hooks = Hooks();
  // While mediation is not ready the flag stays false, so a later call can still show the banner.
  if (isShowBanner || !hooks.isMediationInitialized || !hooks.isMediationInitialized()) return;
  isShowBanner = true;
  if (hooks.showBanner) hooks.showBanner();
}

void GameApplication::HideBanner() {
  if (!isShowBanner) return;
  isShowBanner = false;
  if (Hooks().hideBanner) Hooks().hideBanner();
}
