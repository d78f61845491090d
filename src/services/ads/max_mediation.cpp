// MaxMediation: initialisation, the banner, pause handling, the retry rules
// and the stored revenue total. The full-screen formats are in
// max_mediation_fullscreen.cpp, the impression report in impression.cpp.

#include <cmath>

#include "platform/log/log.h"
#include "src/core/utils/utils.h"
#include "src/services/ads/ads.h"

using platform::sdk::AdFormat;
using platform::sdk::AdMediation;
using platform::sdk::AdPlacementType;
using platform::sdk::Attribution;

// Both Android and iOS units are registered as fields, but Initialize copies only the Android ones
// into the working lists that the rest of the class reads.
DW_REGISTER_COMPONENT(MaxMediation, "MaxMediation") {
  t.Field("LoadingEvent", &MaxMediation::LoadingEvent);
  t.Field("androidBannerAdUnit", &MaxMediation::androidBannerAdUnit);
  t.Field("androidInterstitialAdUnit", &MaxMediation::androidInterstitialAdUnit);
  t.Field("androidRVAdUnit", &MaxMediation::androidRVAdUnit);
  t.Field("iOSBannerAdUnit", &MaxMediation::iOSBannerAdUnit);
  t.Field("iOSInterstitialAdUnit", &MaxMediation::iOSInterstitialAdUnit);
  t.Field("iOSRVAdUnit", &MaxMediation::iOSRVAdUnit);
  t.Field("bannerBackground", &MaxMediation::bannerBackground);
}

namespace {

double Now() { return engine::Time::RealtimeSinceStartup(); }

std::uint32_t Rgba(engine::Color c) {
  // Clamping keeps each channel within 0 to 255, so no channel can spill into its neighbour when
  // packed. Red ends up in the top byte and alpha in the lowest: (1, 0.5, 0, 1) gives 255, 128, 0,
  // 255, which is 0xFF8000FF.
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

}  // namespace

void MaxMediation::Awake() {
  SingletonPersistent::Awake();
  // The base Awake has to run first, because this test depends on which component is the live
  // instance. A duplicate stops here and neither applies settings nor installs hooks.
  if (Instance() != this) return;
  if (AdsStandInSettings* settings = engine::World::Current().Assets().Load<AdsStandInSettings>(
          AdsStandInSettings::ASSET_PATH))
    settings->Apply();
  Ads::InstallHooks();
}

void MaxMediation::Update() {
  if (Instance() != this) return;
  // Unscaled time keeps ads progressing while the game's time scale is zero. The instance test
  // above prevents a duplicate from advancing the SDK clocks twice per frame.
  double dt = engine::Time::UnscaledDeltaTime();
  AdMediation::Tick(dt);
  platform::sdk::AudioAds::Tick(dt);
}

void MaxMediation::OnDestroy() {
  // A duplicate being destroyed must not clear the handlers that belong to the live instance.
  if (Instance() != this) return;
  for (AdFormat format : {AdFormat::BANNER, AdFormat::INTERSTITIAL, AdFormat::REWARDED})
    AdMediation::SetEvents(format, {});
  AdMediation::SetInitializedHandler({});
}

// ---- Initialisation -----------------------------------------------------------------

void MaxMediation::Initialize(const std::string& key) {
  // The lists are filled before the SDK starts, because OnSdkInitialized sets up the formats and
  // requests ads from them. The initialised handler is also set before Initialize, so a quick
  // completion is not missed.
  _bannerAdUnits = androidBannerAdUnit;
  _interstitialAdUnits = androidInterstitialAdUnit;
  _rewardedVideoAdUnits = androidRVAdUnit;
  engine::Ref<MaxMediation> self(this);
  AdMediation::SetInitializedHandler([self] {
    if (MaxMediation* m = self.Get()) m->OnSdkInitialized();
  });
  AdMediation::SetSdkKey(key);
  AdMediation::Initialize();
}

// Sets up all three formats before raising isInitialize and running the queued start-up handlers,
// so those handlers find the event callbacks in place. ShowInterstitial shows nothing until
// isInitialize is set.
void MaxMediation::OnSdkInitialized() {
  platform::log::Info("AdMediation: the SDK is initialised");
  Logger::Important("MAX SDK Initialized", TAG);
  SetupBanner();
  SetupInterstitial();
  SetupRewardedVideo();
  isInitialize = true;
  Ads::RunInitializedHandlers();
}

void MaxMediation::SetUserID(const std::string& id) { AdMediation::SetUserId(id); }

void MaxMediation::SetAdsFrequency(const Plimsa::AdsFrequencyDef* def) {
  if (!def) return;
  AdsFrequency = *def;
  // Zero in these three fields means "not set" and gets a default. Other fields keep a zero:
  // DelayLoadRV of 0, for example, means no delayed reload in SetupRewardedVideo. That field is
  // read during setup, so it has to arrive before the SDK finishes initialising.
  if (AdsFrequency.NumOfRetry == 0) AdsFrequency.NumOfRetry = 3;
  if (AdsFrequency.WaitingTime == 0) AdsFrequency.WaitingTime = 2;
  if (AdsFrequency.RetryTime == 0) AdsFrequency.RetryTime = 2;
}

void MaxMediation::TurnOffAds() {
  if (!_bannerAdUnits.empty()) AdMediation::HideBanner(_bannerAdUnits.front());
  // Stops later banner and interstitial shows. The rewarded methods do not test this flag, so
  // rewarded videos stay available.
  isAdsTurnedOff = true;
}

// ---- Retry rules --------------------------------------------------------------------

float MaxMediation::NextBannerRetryDelay() {
  ++bannerRetryCount;
  // The comparison is strict, so the long wait takes the place of the last short one. With
  // NumOfRetry 3, RetryTime 2 and WaitingTime 30 the delays run 2, 2, 30 and then repeat.
  if (bannerRetryCount < AdsFrequency.NumOfRetry) return static_cast<float>(AdsFrequency.RetryTime);
  bannerRetryCount = 0;
  return static_cast<float>(AdsFrequency.WaitingTime);
}

float MaxMediation::NextInterstitialRetryDelay() {
  ++interstitalRetryCount;
  // Here the limit itself still gets a short delay, unlike the banner. With NumOfRetry 3,
  // RetryTime 2 and WaitingTime 30 the delays run 2, 2, 2, 30. A successful show also resets the
  // count in ShowInterstitial.
  if (interstitalRetryCount <= AdsFrequency.NumOfRetry) return static_cast<float>(AdsFrequency.RetryTime);
  interstitalRetryCount = 0;
  return static_cast<float>(AdsFrequency.WaitingTime);
}

float MaxMediation::NextRewardedRetryDelay() {
  ++rvRetryCount;
  // Same pattern as the interstitial: NumOfRetry short delays, then one long one, after which the
  // count starts over.
  if (rvRetryCount <= AdsFrequency.NumOfRetry) return static_cast<float>(AdsFrequency.RetryTime);
  rvRetryCount = 0;
  return static_cast<float>(AdsFrequency.WaitingTime);
}

// Both parameters are taken by value so that they live in the coroutine's frame through the wait.
// The caller's function must check for itself that its component still exists afterwards.
engine::Routine MaxMediation::DelayCall(float seconds, std::function<void()> call) {
  co_await engine::WaitForSecondsRealtime{seconds};
  call();
}

// ---- Banner -------------------------------------------------------------------------

void MaxMediation::SetupBanner() {
  if (isBannerSetup) return;
  isBannerSetup = true;
  engine::Ref<MaxMediation> self(this);
  platform::sdk::AdFormatEvents events;
  events.loaded = [self](const std::string& unit, const platform::sdk::AdInfo&) {
    MaxMediation* m = self.Get();
    if (!m) return;
    Logger::Important("Banner Load", TAG);
    Attribution::AdLoad(unit, AdPlacementType::BANNER);
    m->isBannerLoaded = true;
    // Stored before the show or hide below, since ShowBanner works on this id. An SDK report
    // without a unit falls back to the first configured one.
    m->_loadedBannerAdUnit = unit.empty() ? m->FirstOf(m->_bannerAdUnits) : unit;
    // A load can finish when no banner is wanted or while the app is paused. The banner is then
    // hidden, and isBannerLoaded lets a later ShowBanner or resume bring it up without a new load.
    if (!m->shouldShowBanner || m->isAppPaused) AdMediation::HideBanner(m->_loadedBannerAdUnit);
    else m->ShowBanner();
  };
  events.loadFailed = [self](const std::string&, const platform::sdk::AdErrorInfo& error) {
    MaxMediation* m = self.Get();
    if (!m) return;
    Logger::Error("Failed to load with error code: " + platform::sdk::AdErrorCodeName(error.code), TAG_BANNER);
    float delay = m->NextBannerRetryDelay();
    m->StartRoutine(m->DelayCall(delay, [self] {
      // The component may be gone by the end of the delay, so the Ref is resolved again instead of
      // reusing m.
      if (MaxMediation* again = self.Get()) again->LoadBanner();
    }));
  };
  events.revenuePaid = [self](const std::string& unit, const platform::sdk::AdInfo& info) {
    Logger::Important("Banner OnAdRevenuePaidEvent", TAG);
    if (MaxMediation* m = self.Get()) m->ReportImpression(unit, info);
  };
  events.clicked = [](const std::string& unit, const platform::sdk::AdInfo&) {
    Logger::Important("Banner Clicked", TAG);
    Attribution::AdClick(unit, AdPlacementType::BANNER);
  };
  AdMediation::SetEvents(AdFormat::BANNER, std::move(events));
  // The DelayLoadBanner period counts from this setup, not from the moment a banner finishes
  // loading.
  BannerLoadTime = Now();
  if (!isAdsTurnedOff) LoadBanner();
}

void MaxMediation::LoadBanner() {
  if (_bannerAdUnits.empty()) return;
  AdMediation::CreateBanner(_bannerAdUnits.front());
  AdMediation::SetBannerBackgroundColor(_bannerAdUnits.front(), Rgba(bannerBackground));
}

void MaxMediation::ShowBanner() {
  // While a delayed show is pending, further calls return here, so there is only one timer at a
  // time.
  if (isAdsTurnedOff || delayShowBanner.IsRunning()) return;
  if (isBannerLoaded && !isAppPaused) {
    double elapsed = Now() - BannerLoadTime;
    if (elapsed > AdsFrequency.DelayLoadBanner) {
      AdMediation::ShowBanner(_loadedBannerAdUnit);
    } else {
      // Dropping the fraction of the elapsed time makes the wait slightly too long rather than too
      // short. With DelayLoadBanner 10 and 4.7 seconds elapsed it waits 6, so the next check sees
      // about 10.7 and passes.
      float wait = static_cast<float>(AdsFrequency.DelayLoadBanner - std::trunc(elapsed));
      delayShowBanner = StartRoutine(DelayShowBanner(wait));
    }
  }
  // Records the wish even when nothing could be shown yet; the loaded handler and the resume path
  // act on it later.
  shouldShowBanner = true;
}

engine::Routine MaxMediation::DelayShowBanner(float seconds) {
  co_await engine::WaitForSecondsRealtime{seconds};
  // The handle has to be cleared first, or ShowBanner would see a running delay and return at
  // once.
  delayShowBanner = {};
  ShowBanner();
}

void MaxMediation::HideBanner() {
  shouldShowBanner = false;
  AdMediation::HideBanner(_loadedBannerAdUnit);
}

void MaxMediation::OnApplicationPause(bool paused) {
  if (Instance() != this) return;
  // Set before ShowBanner is called, because that method refuses to show while the app is paused.
  // Pausing hides the banner but leaves shouldShowBanner alone, which is how the resume knows to
  // restore it.
  isAppPaused = paused;
  if (paused) {
    if (shouldShowBanner && !_bannerAdUnits.empty()) AdMediation::HideBanner(_bannerAdUnits.front());
  } else if (shouldShowBanner) {
    ShowBanner();
  }
}

// ---- Revenue total ------------------------------------------------------------------

float MaxMediation::GetMaxLTV() { return OfflineData::GetFloat(MAX_LTV_KEY, 0.0f); }

void MaxMediation::AddMaxLTV(float value) {
  // Zero, negative and tiny amounts are skipped, so the stored total never goes down and no write
  // is spent on them.
  if (value > 0.00001f) OfflineData::SetFloat(MAX_LTV_KEY, GetMaxLTV() + value);
}
