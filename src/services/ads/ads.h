#pragma once
// The game's advertising: the ad mediation (banner, interstitials, rewarded
// videos), the rewarded-ads facade and the audio ads.
//
// - MaxMediation: the one component that drives the ad mediation SDK. It
//   adds the load and retry policy of the frequency record, the minimum
//   time between interstitials, the banner's hold-back after set-up, a grace
//   period for a rewarded video's reward, the ads-off switch, the report of
//   every paid impression ("tracking/impression") and the stored ad-revenue
//   total "MAX_LTV". It lives in the start-up scene (prefab "Ads/Ads").
// - AdsManager: the facade through which the game view asks for a rewarded
//   ad: a rewarded video first, a rewarded audio ad second, with one
//   combined availability flag and its change notification.
// - PlayOnManager: the audio-ad SDK's two units, their availability, the
//   audio logo ad after interstitials, and the rewarded audio request.
// - AdScreens: draws what the two stand-in SDKs show (the full-screen house
//   ad and the banner strip on the overlay layer, the audio-ad badges),
//   plays the audio ad's clip through the sound system, and keeps the
//   level's camera above the banner strip while the banner is up.
// - AdsStandInSettings ("Settings/AdsStandIn"): load delay, fill rate and
//   lengths of the local SDK stand-ins (platform/sdk/ad_sdks.h).
//
// Times are the engine's real time (RealtimeSinceStartup), which a fixed
// frame time advances exactly, so runs and tests repeat. Everything runs on
// the main thread: the SDKs deliver their events from their Tick, which
// MaxMediation calls once per frame. Log lines go through Logger with the
// tags "[Max Mediation]", "[Max Mediation Banner]", "[Max Mediation
// Interstitial]", "[Max Mediation RV]", "[Plimsa]" and "[PlayOn]".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "platform/sdk/sdk.h"
#include "src/core/events/events.h"
#include "src/core/settings/settings.h"
#include "src/core/singleton/singleton.h"

// ---- Stand-in settings ----------------------------------------------------------------

class AdsStandInSettings : public engine::Asset {
 public:
  static constexpr const char* ASSET_PATH = "Settings/AdsStandIn";
  double initSeconds = 0.5;
  double loadSeconds = 2.0;
  double fillRate = 1.0;
  double timeoutSeconds = 10.0;
  double closeAfterSeconds = 5.0;
  double rewardedSeconds = 15.0;
  double revenuePerImpression = 0.0015;
  bool audioFill = true;
  double audioAvailableAfterSeconds = 3.0;
  double audioAdSeconds = 4.0;

  // Hands the values to the two stand-in SDKs.
  void Apply() const;
};

// ---- The impression record ------------------------------------------------------------

namespace Plimsa {
// One paid ad impression as the back-end receives it; the keys of its JSON
// form follow the field order.
struct TrackingImpressionEvent {
  std::string adUnitId;
  std::string adUnitName;
  std::string adUnit;
  std::string currency;
  double revenue = 0;
  std::string adNetwork;
  std::string placement;
  int adgroupPriority = 0;
  std::string country;
  std::string precision;
  int impressions = 0;
  std::string date;
  double timestamp = 0;
  std::string advertisingId;
  std::string advertisingIdType;
  std::string userId;
  std::string mediation;
  std::string platform;
  std::string bundleId;
  std::string eId;
};
PLIMSA_JSON_RECORD(TrackingImpressionEvent, adUnitId, adUnitName, adUnit, currency, revenue, adNetwork, placement,
                   adgroupPriority, country, precision, impressions, date, timestamp, advertisingId, advertisingIdType,
                   userId, mediation, platform, bundleId, eId)
}  // namespace Plimsa

// ---- Ad mediation ---------------------------------------------------------------------

class MaxMediation : public Plimsa::Utilities::SingletonPersistent<MaxMediation> {
 public:
  static constexpr const char* TAG = "[Max Mediation]";
  static constexpr const char* TAG_BANNER = "[Max Mediation Banner]";
  static constexpr const char* TAG_INTERSTITIAL = "[Max Mediation Interstitial]";
  static constexpr const char* TAG_RV = "[Max Mediation RV]";
  static constexpr const char* MAX_LTV_KEY = "MAX_LTV";
  // The wait before a rewarded reload that fell into a pause, seconds.
  static constexpr float DELAY_AFTER_INTERRUPT_TIMER = 3.0f;
  // The rewarded video's reward must arrive this long after it closed, seconds.
  static constexpr float REWARD_GRACE_SECONDS = 3.0f;

  // ---- Set in content
  engine::AssetRef<BoolEvent> LoadingEvent;  // true while a rewarded video runs
  std::vector<std::string> androidBannerAdUnit, androidInterstitialAdUnit, androidRVAdUnit;
  std::vector<std::string> iOSBannerAdUnit, iOSInterstitialAdUnit, iOSRVAdUnit;  // not used here

  // ---- Run-time state (read by tests and the hooks)
  Plimsa::AdsFrequencyDef AdsFrequency;
  engine::Color bannerBackground{225 / 255.0f, 225 / 255.0f, 225 / 255.0f, 0.0f};
  bool isAdsTurnedOff = false;
  bool shouldShowBanner = false;
  bool isBannerLoaded = false, isBannerSetup = false;
  int bannerRetryCount = 0, interstitalRetryCount = 0, rvRetryCount = 0;
  bool isAppPaused = false;
  bool isInterstitialSetup = false, isInterstitialLoaded = false, isShowingInterstitial = false;
  bool isShowVideoRewarded = false;
  bool isRewardedVideoSetup = false, isRewardedVideoReady = false, isRewardedVideoShowing = false;
  bool isRewardedCallbackReturn = false, isRewardedFailedToDisplay = false;
  // Invoked with true whenever a rewarded video has loaded (AdsManager listens).
  std::function<void(bool)> RewardedVideoStatusChange;

  // ---- Engine steps
  void Awake() override;
  void Update() override;  // ticks the SDK stand-ins: their events arrive here
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  // ---- Interface
  // Starts the SDK with the key; set-up follows the SDK's initialised event.
  void Initialize(const std::string& key);
  bool IsInitialized() const { return isInitialize; }
  void SetUserID(const std::string& id);
  // Takes def's timing; zero NumOfRetry, WaitingTime and RetryTime become 3, 2 and 2.
  void SetAdsFrequency(const Plimsa::AdsFrequencyDef* def);
  void ShowBanner();
  void HideBanner();
  void LoadBanner();
  // Hides the banner; no banner, no interstitial from now on (rewarded videos stay).
  void TurnOffAds();
  // callbackClosed runs exactly once: at once when no ad is shown, or once
  // the interstitial closed; never when one is already on screen.
  void ShowInterstitial(std::function<void()> callbackClosed);
  // None loaded: only closedCallback, at once. Otherwise closedCallback once
  // the video is gone, then rewardedCallback(success) within about 3 s.
  // Nothing at all while one is on screen.
  void ShowRewardedVideo(std::function<void(bool)> rewardedCallback, std::function<void()> closedCallback);
  bool IsRewardedVideoReady() const { return isRewardedVideoReady; }
  // Listeners of "a rewarded video has loaded"; ids for unregistering.
  int RegisterRewardedLoadedCallback(std::function<void()> callback);
  void UnRegisterRewardedLoadedCallback(int id);
  static float GetMaxLTV();
  // Adds value (above 0.00001) to the stored total.
  static void AddMaxLTV(float value);
  // The interstitial interval has passed since InterSeenTime.
  bool IsInterstitialReachFrequency() const;

  // Where impression reports go (TrackingManager's SendImpressionData by default).
  using ImpressionSink = std::function<void(const Plimsa::TrackingImpressionEvent&)>;
  static void SetImpressionSink(ImpressionSink sink);
  // Who hears the paid revenue of every impression (the start-up sets the
  // attribution SDK's report; an empty function: nobody).
  static void SetPaidRevenueHandler(std::function<void(const platform::sdk::AdRevenue&)> handler);
  // The record the impression handler builds for a paid event.
  Plimsa::TrackingImpressionEvent BuildImpression(const std::string& unitId, const platform::sdk::AdInfo& info) const;
  // "banner", "interstitial", "rewarded" or "" for a unit id.
  std::string AdUnitLabel(const std::string& unitId) const;

  // The retry delay after one more load failure of a format (advances its counter).
  float NextBannerRetryDelay();
  float NextInterstitialRetryDelay();
  float NextRewardedRetryDelay();

  // Called whenever an interstitial closes or fails to display (PlayOnManager listens).
  std::function<void()> onInterstitialGone;

 private:
  void OnSdkInitialized();
  void SetupBanner();
  void SetupInterstitial();
  void SetupRewardedVideo();
  void LoadInterstitial();
  void LoadRewardedVideo();
  void ReportImpression(const std::string& unitId, const platform::sdk::AdInfo& info);
  engine::Routine DelayShowBanner(float seconds);
  engine::Routine DelayCall(float seconds, std::function<void()> call);
  engine::Routine WaitInterstitial();
  engine::Routine WaitRewardedVideo();
  engine::Routine DelayedRewardedReload(float seconds);
  std::string FirstOf(const std::vector<std::string>& units) const { return units.empty() ? "" : units.front(); }

  bool isInitialize = false;
  std::vector<std::string> _bannerAdUnits, _interstitialAdUnits, _rewardedVideoAdUnits;
  std::string _loadedBannerAdUnit, _loadedInterstitialAdUnit, _loadedRVAdUnit;
  double BannerLoadTime = 0, InterSeenTime = 0;
  engine::RoutineHandle delayShowBanner, waitingInterstitial, waitingRewardedVideo;
  std::function<void()> InterstitialClosedCallback;
  std::function<void(bool)> rewardedVideoCallback;
  std::function<void()> rewardedVideoClosedCallback;
  std::vector<std::pair<int, std::function<void()>>> rewardedVideoLoadedCallback;
  int nextCallbackId_ = 1;
};

// ---- Audio ads ------------------------------------------------------------------------

class PlayOnManager : public Plimsa::Utilities::SingletonPersistent<PlayOnManager> {
 public:
  static constexpr const char* TAG = "[PlayOn]";
  // The automatic audio logo ad polls this often for this long after an interstitial, seconds.
  static constexpr float POLL_SECONDS = 0.1f, POLL_LIMIT_SECONDS = 2.0f;
  // A rewarded audio ad that closed without a reward fails after this long, seconds.
  static constexpr float CLOSE_WAIT_SECONDS = 2.0f;

  // ---- Set in content
  bool IsInitializeAtStart = true;
  std::string YOUR_ANDROID_APP_KEY, YOUR_IOS_APP_KEY, IOS_APPSTORE_ID;
  float delayTimer = 30.0f;  // real seconds between automatic audio logo ads, and before the first
  bool enableRewardedAudioAds = true;

  // Availability changes of either unit.
  std::function<void(bool)> OnRewardedAudioStatusUpdate;

  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  void Initialize();
  bool IsAudioAdAvailable() const;
  void ShowRewardedAudioAd(std::function<void()> onSuccess, std::function<void()> onFailure);
  bool IsRewardedAudioShowing() const { return isRewardedAudioShowing; }
  // The check run when an interstitial closes or fails to display.
  void OnInterstitialGone();
  int AudioLogoUnit() const { return adUnit; }
  int RewardedAudioUnit() const { return raAdUnit; }

 private:
  void OnInitialized();
  void CreateAudioLogoUnit();
  void CreateRewardedUnit();
  void EndRequest();
  engine::Routine CloseWait();
  engine::Routine AutoShowAudioLogo();
  bool HasAd(int unit) const;

  int adUnit = 0, raAdUnit = 0;
  double startTimer = 0, banReqTimer = 0, raReqTimer = 0;
  bool isRewardedAudioShowing = false;
  std::function<void()> onSuccess, onFailure;
  engine::RoutineHandle closeWait_, autoShow_;
};

// ---- The rewarded-ads facade ------------------------------------------------------------

class AdsManager : public Plimsa::Utilities::SingletonPersistentAutoCreate<AdsManager> {
 public:
  void Start() override;
  void OnDestroy() override;

  void RegisterEvents();
  void UnregisterEvents();
  // Recomputes the combined flag (the argument is not used) and notifies on a change.
  void UpdateVideoAdStatus(bool available = false);
  bool HasVideoAds() const { return hasVideoAds; }
  int RegisterVideoAdStatusCallback(std::function<void()> action);
  void UnregisterVideoAdStatusCallback(int id);
  // A rewarded video is ready, or an audio ad is available, now.
  bool IsRewardedAdReady() const;
  // A rewarded video when one is ready (the reward decides), else a rewarded
  // audio ad (onSuccess at once), else onFailure.
  void ShowRewardedAd(std::function<void()> onSuccess, std::function<void()> onFailure);
  void ShowRewardedVideo(std::function<void()> onSuccess, std::function<void()> onFailure);
  void ShowRewardedAudio(std::function<void()> onSuccess, std::function<void()> onFailure);

 private:
  bool hasVideoAds = false;
  std::vector<std::pair<int, std::function<void()>>> OnVideoAdStatusCallback;
  int nextId_ = 1;
};

// ---- Drawing the stand-ins --------------------------------------------------------------

// Lives beside MaxMediation; each frame it mirrors the SDK stand-ins on screen.
class AdScreens : public engine::Component {
 public:
  std::string houseAdPrefab = "Ads/HouseAd";
  std::string bannerPrefab = "Ads/Banner";
  std::string audioBadgePrefab = "Ads/AudioBadge";
  // The banner strip's height in canvas units (of 1920).
  static constexpr float BANNER_HEIGHT = 150.0f;

  void LateUpdate() override;
  // The close button's and the card's view-pixel rectangles of the house ad
  // on screen (empty rectangles without one); for a player's hand.
  engine::Rect CloseButtonScreenRect() const;
  bool IsCloseButtonShown() const;
  static AdScreens* Find();

 private:
  engine::Transform* OverlayRoot();
  void SyncHouseAd();
  void SyncBanner();
  void KeepBannerSpaceFree(bool bannerShown);
  void SyncAudio();
  engine::Ref<engine::GameObject> houseAd_, banner_;
  std::vector<engine::Ref<engine::GameObject>> badges_;
  std::vector<bool> badgePlaying_;
};

namespace Ads {
// Points the screens', the start-up's and the level progression's ad hooks
// at the components above; done once by MaxMediation when it wakes.
void InstallHooks();
// Runs the handlers the start-up added for the SDK's initialised event.
void RunInitializedHandlers();
}  // namespace Ads
