#include "src/audio/audio.h"
#include "src/core/boot/boot.h"
#include "src/core/progression/progression.h"
#include "src/core/utils/utils.h"
#include "src/localization/localization.h"
#include "src/services/remoteconfig/remoteconfig.h"
#include "src/services/tracking/tracking.h"
#include "src/ui/screens/screens.h"
#include "src/ui/viewstack/viewstack.h"

using Plimsa::AuthorizationTrackingStatus;
using Plimsa::SDK::DeviceInfo;
using Plimsa::SDK::PlimsaSDK;
using Plimsa::SDK::RemoteConfig;

namespace {

constexpr const char* SPLASH_VIEW = "UI/Views/Splash";
constexpr const char* GAME_VIEW = "UI/Views/Game";

// The loading clock: real time, which a run with a fixed frame time simulates.
double Now() { return engine::Time::RealtimeSinceStartup(); }

RemoteConfig::ConfigCallback ConfigResponse() {
  return [](const Plimsa::GameConfig& config) {
    if (Boot* boot = Boot::Instance()) boot->OnGameConfigResponse(config);
  };
}

// The camera behind the splash: the start-up scene's own. It carries no
// "MainCamera" tag, so that Camera::Main() stays the level's camera, which the
// mini-games and their solvers aim with; the main camera of a run without
// levels is used when the start-up scene has none.
engine::Camera* StartUpCamera() {
  engine::Scene* startUp = engine::SceneManager::GetSceneAt(0);
  for (engine::Camera* camera : engine::FindObjectsOfType<engine::Camera>())
    if (camera->GetGameObject()->GetScene() == startUp) return camera;
  return engine::Camera::Main();
}

bool HasLevelList() {
  GameApplication* app = GameApplication::Instance();
  return app && app->levelList.has_value();
}

std::string& StartFailureText() {
  static std::string text;
  return text;
}

}  // namespace

const std::string& Boot::StartFailure() { return StartFailureText(); }
void Boot::ClearStartFailure() { StartFailureText().clear(); }

void Boot::FailStart(const std::string& why) {
  Logger::Error(why, TAG);
  StartFailureText() = why;
  engine::Application::Quit();
}

engine::Routine Boot::BootRoutine() {
  // An exception inside a step stops the steps' routine (the engine logs it);
  // the start-up then cannot go on, so it fails instead of leaving the
  // splash up for good.
  auto finished = std::make_shared<bool>(false);
  co_await BootSteps(finished);
  if (!*finished && Instance() == this) FailStart("the start-up stopped on an error before the first level");
}

engine::Routine Boot::BootSteps(std::shared_ptr<bool> finished) {
  isBootLoaded = false;
  const Plimsa::GameInfo& info = *gameInfo;
  const BootHooks& hooks = Hooks();

  SetupInstallTime();
  PlimsaSDK::SetupSoundModeDetector();
  Plimsa::SDK::TrackingManager* tracking = Plimsa::SDK::TrackingManager::Instance();
  tracking->Initialize(info);
  tracking->FBAppActive([] {});

  double startLoadingTime = Now();
  if (!GameApplication::Instance()) {
    // Without the level progression no level list can ever arrive.
    Logger::Error("no GameApplication in the start-up scene: no save file and no level list", TAG);
    *finished = true;
    co_return;
  }
  GameApplication::Instance()->LoadData();

  // Held weakly: the managers of the start-up scene live as long as the run,
  // but a shut-down between two waits must not leave this routine a dangling one.
  engine::Ref<UIManager> ui = UIManager::Instance();
  if (!ui) {
    Logger::Error("no UIManager in the start-up scene: the game cannot show its screens", TAG);
    *finished = true;
    co_return;
  }
  // Shared with the callbacks, which may outlive this routine when Boot goes away.
  auto isDeviceLoaded = std::make_shared<bool>(false);
  ui->PushView(SPLASH_VIEW, UILayer::OVERLAY, nullptr);
  co_await ui->WaitForReady();
  if (!ui) {
    *finished = true;
    co_return;
  }

  // Every request from here to the configuration shares one bound; it is
  // lifted when this block ends or the routine is stopped.
  {
    Plimsa::SDK::ScopedNetworkDeadline networkBudget(NETWORK_SECONDS);
    DeviceInfo& device = DeviceInfo::Instance();
    device.Init([isDeviceLoaded] { *isDeviceLoaded = true; });
    isInternetConnected_ = PlimsaSDK::IsInternetConnected();
    // The condition holds a plain pointer (the frame keeps the flag alive): a
    // wait's condition must not own anything (see the note in routine.h).
    const bool* deviceFlag = isDeviceLoaded.get();
    const auto deviceLoaded = [deviceFlag] { return *deviceFlag; };
    co_await engine::WaitUntil{deviceLoaded};

    if (Localization* localization = Localization::Instance()) localization->Initialize();
    OnPLUIDCallback(device.PLUID());
    if (hooks.crossPromoLoadDefaultData) co_await hooks.crossPromoLoadDefaultData();

    bool forceLoadDefault = RemoteConfig::IsNewBuild(info);
    RemoteConfig::ConfigCallback onConfig = ConfigResponse();
    if (isInternetConnected_) {
      std::string playerId = device.PLUID();
      if (playerId.empty()) co_await device.RequestingPLUID(info, false);
      else OnPLUIDCallback(playerId);
      if (hooks.startCheckingNewVersion) hooks.startCheckingNewVersion(info);
      if (ForceTestOfflineData) co_await RemoteConfig::Instance().LoadOfflineConfig(onConfig, forceLoadDefault);
      else co_await RemoteConfig::Instance().StartLoadingConfig(info, onConfig);
    } else {
      co_await RemoteConfig::Instance().LoadOfflineConfig(onConfig, forceLoadDefault);
    }
  }

  // Every fallback has run by now; only a configuration request still under
  // way may yet bring a list.
  if (!HasLevelList() && !RemoteConfig::Instance().IsRequestingConfig()) {
    FailStart("no usable configuration, not even the packaged default: the game cannot start");
    *finished = true;
    co_return;
  }
  if (GameApplication* app = GameApplication::Instance()) co_await app->WaitForData();

  double remain = MIN_SPLASH_SECONDS - (Now() - startLoadingTime);
  splashRemain_ = remain;
  Logger::Info("-------------- Remain : " + FloatText(static_cast<float>(remain)) + " seconds", TAG);
  if (remain > 0) co_await engine::WaitForSeconds{static_cast<float>(remain)};

  if (ShowATTPopup) {
    TriggerATTPopup([](AuthorizationTrackingStatus) {});
    co_await engine::NextFrame{};
  }
  if (!ui) {
    *finished = true;
    co_return;
  }

  auto gameView = std::make_shared<engine::Ref<GameView>>();
  ui->PushView(GAME_VIEW, UILayer::FOREGROUND, [gameView](UIView* view) {
    if (auto* pushed = dynamic_cast<GameView*>(view)) {
      *gameView = pushed;
      pushed->Begin();
    }
  });
  co_await ui->WaitForReady();
  if (!ui) {
    *finished = true;
    co_return;
  }

  if (engine::Camera* camera = StartUpCamera()) camera->clearFlags = engine::CameraClearFlags::Depth;
  ui->PopView(UILayer::OVERLAY, nullptr);
  co_await ui->WaitForReady();

  isBootLoaded = true;
  if (GameView* view = gameView->Get()) view->SetReady();
  OfflineData::SetString(BUILD_NUMBER_KEY, info.buildNumber);
  loadingTime_ = Now() - startLoadingTime;
  Logger::Info("-------------- Loading time : " + LogMessage(*loadingTime_).Text() + " seconds", TAG);
  if (SoundSystem* sound = SoundSystem::Instance()) sound->PlayBGM(SoundIDs::BGM_MUSIC);
  // Assets nothing names any more are freed by the engine as they go, so
  // there is no separate collection to wait for here.

  if (SetupAdsAtStart) {
    SetupAds();
    if (hooks.audioAdsInitialize) hooks.audioAdsInitialize();
    auto mediationReady = [] {
      const auto& query = Boot::Hooks().mediationIsInitialized;
      return !query || query();
    };
    if (hooks.mediationIsInitialized) co_await engine::WaitUntil{mediationReady};
  }
  if (GameApplication* app = GameApplication::Instance()) app->SetupAdNetworks();
  if (hooks.showBanner) hooks.showBanner();
  *finished = true;
}
