/*
 * Logs pause and focus changes and, once the game is running, refreshes the back-end state when
 * focus returns. The routines it starts are not waited for, so the id request, version check and
 * configuration check can overlap.
 */
#include "src/core/boot/boot.h"
#include "src/core/utils/utils.h"
#include "src/services/remoteconfig/remoteconfig.h"

using Plimsa::SDK::DeviceInfo;
using Plimsa::SDK::PlimsaSDK;
using Plimsa::SDK::RemoteConfig;

void Boot::OnApplicationPause(bool paused) { Logger::Info("OnApplicationPause: " + LogMessage(paused).Text()); }

void Boot::OnApplicationFocus(bool focused) {
  Logger::Info("OnApplicationFocus: " + LogMessage(focused).Text());
  // Before the hand-over the start routine does these checks itself.
  if (focused && isBootLoaded) OnInternetConnectionResponse(PlimsaSDK::IsInternetConnected());
}

void Boot::OnInternetConnectionResponse(bool isConnected) {
  Logger::Info("OnInternetConnectionResponse: " + LogMessage(isConnected).Text());
  // Stored before the early return, so losing the connection is recorded too.
  isInternetConnected_ = isConnected;
  if (!isConnected || !gameInfo) return;
  const Plimsa::GameInfo& info = *gameInfo;
  if (DeviceInfo::Instance().PLUID().empty()) StartRoutine(DeviceInfo::Instance().RequestingPLUID(info, false));
  if (Hooks().startCheckingNewVersion) Hooks().startCheckingNewVersion(info);
  if (!ForceTestOfflineData) {
    // The callback looks Boot up when the answer arrives instead of capturing this, since Boot may
    // be gone by then.
    StartRoutine(RemoteConfig::Instance().StartCheckingNewConfig(info, [](const Plimsa::GameConfig& config) {
      if (Boot* boot = Boot::Instance()) boot->OnGameConfigResponse(config);
    }));
  }
}
