// The entry points the start-up, the level progression and the screens call.

#include "src/core/boot/boot.h"
#include "src/core/progression/progression.h"
#include "src/core/utils/utils.h"
#include "src/services/ads/ads.h"
#include "src/ui/screens/screens.h"

namespace Ads {

namespace {

// Added by the start-up; run once the SDK reports it is initialised.
std::vector<std::function<void()>>& InitializedHandlers() {
  static std::vector<std::function<void()>> handlers;
  return handlers;
}

void InstallBootHooks() {
  BootHooks& boot = Boot::Hooks();
  // The boot hooks look the mediation up on each call instead of capturing it, so they can be
  // installed before it is initialised and do nothing harmful when it is absent.
  boot.setPaidRevenueHandler = [](std::function<void(const platform::sdk::AdRevenue&)> handler) {
    MaxMediation::SetPaidRevenueHandler(std::move(handler));
  };
  boot.mediationIsInitialized = [] {
    MaxMediation* m = MaxMediation::Instance();
    // No mediation counts as initialised here, so a start-up that waits on this answer is not held
    // up. The progression hook of similar name answers false in that case.
    return !m || m->IsInitialized();
  };
  boot.mediationInitialize = [](const std::string& key) {
    if (MaxMediation* m = MaxMediation::Instance()) m->Initialize(key);
  };
  boot.addMediationInitializedHandler = [](std::function<void()> handler) {
    MaxMediation* m = MaxMediation::Instance();
    // A handler runs at once when there is nothing to wait for; otherwise it is queued until
    // RunInitializedHandlers. The caller must accept both an immediate and a later call.
    if (!m || m->IsInitialized()) {
      if (handler) handler();
      return;
    }
    InitializedHandlers().push_back(std::move(handler));
  };
  boot.mediationSetUserId = [](const std::string& id) {
    if (MaxMediation* m = MaxMediation::Instance()) m->SetUserID(id);
  };
  boot.setAdsFrequency = [](const Plimsa::AdsFrequencyDef& def) {
    // Passing the address of the caller's reference is enough, since SetAdsFrequency copies the
    // struct before it returns.
    if (MaxMediation* m = MaxMediation::Instance()) m->SetAdsFrequency(&def);
  };
  boot.showBanner = [] {
    if (MaxMediation* m = MaxMediation::Instance()) m->ShowBanner();
  };
  boot.audioAdsInitialize = [] {
    if (PlayOnManager* p = PlayOnManager::Instance()) p->Initialize();
  };
}

void InstallProgressionHooks() {
  GameApplicationHooks& app = GameApplication::Hooks();
  app.isMediationInitialized = [] {
    MaxMediation* m = MaxMediation::Instance();
    return m && m->IsInitialized();
  };
  app.showBanner = [] {
    if (MaxMediation* m = MaxMediation::Instance()) m->ShowBanner();
  };
  app.hideBanner = [] {
    if (MaxMediation* m = MaxMediation::Instance()) m->HideBanner();
  };
  app.turnOffAds = [] {
    if (MaxMediation* m = MaxMediation::Instance()) m->TurnOffAds();
  };
  app.showMediationDebugger = [] {
    Logger::Important("the mediation debugger lists one network: the game's own house ads", MaxMediation::TAG);
  };
}

void InstallScreenHooks() {
  ScreenHooks& screens = ScreenHooks::Get();
  screens.isRewardedAdReady = [] { return AdsManager::Instance()->IsRewardedAdReady(); };
  screens.showRewardedAd = [](std::function<void()> onSuccess) {
    AdsManager* manager = AdsManager::Instance();
    // Checking first lets the player see a toast when nothing is loaded. In that case onSuccess is
    // dropped without being called.
    if (!manager->IsRewardedAdReady()) {
      Logger::Important("no rewarded ad is loaded: the level is not skipped", MaxMediation::TAG);
      platform::sdk::Device::ShowToast("No ad is available right now");
      return;
    }
    manager->ShowRewardedAd(std::move(onSuccess), [] {
      Logger::Important("the rewarded ad was not watched to the end: the level is not skipped", MaxMediation::TAG);
    });
  };
  screens.isRewardedVideoReady = [] {
    MaxMediation* m = MaxMediation::Instance();
    // Counts video only, so it can be false while isRewardedAdReady is true because of an audio
    // ad.
    return m && m->IsRewardedVideoReady();
  };
  screens.registerRewardedLoaded = [](std::function<void()> loaded) {
    MaxMediation* m = MaxMediation::Instance();
    // Without a mediation nothing is stored and the returned id is 0.
    return m ? m->RegisterRewardedLoadedCallback(std::move(loaded)) : 0;
  };
  screens.unregisterRewardedLoaded = [](int id) {
    if (MaxMediation* m = MaxMediation::Instance()) m->UnRegisterRewardedLoadedCallback(id);
  };
  screens.showInterstitial = [](std::function<void()> closed) {
    if (MaxMediation* m = MaxMediation::Instance()) m->ShowInterstitial(std::move(closed));
    else if (closed) closed();
  };
}

}  // namespace

// Called from MaxMediation::Awake by the live instance. Each hook is a plain assignment, so
// running this again replaces the hooks and does not stack them.
void InstallHooks() {
  InstallBootHooks();
  InstallProgressionHooks();
  InstallScreenHooks();
}

void RunInitializedHandlers() {
  // The list is moved into a local before anything runs, so a handler that queues another one
  // cannot disturb the loop. The clear is needed because a moved-from vector has no guaranteed
  // content; together they make each queued handler run once.
  auto handlers = std::move(InitializedHandlers());
  InitializedHandlers().clear();
  for (auto& handler : handlers)
    if (handler) handler();
}

}  // namespace Ads
