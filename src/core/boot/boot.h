#pragma once
// Boot: the component that turns a cold start into a running game.
//
// It lives in the start-up scene next to the other managers and is a
// persistent single instance (Boot::Instance()). At creation it checks the
// settings asset (gameInfo; without it the error "Please add your GameInfo
// object to run the game" is logged and nothing else starts), creates the
// attribution SDK's instance without starting it, and wires the attribution
// and paid-revenue forwarding. Its start step runs one routine, in order:
//
//   install time, sound-mode detector, tracking initialisation and the
//   social SDK's app activation; the save file; the splash (OVERLAY); the
//   device identity; the language; the player id handed on (OnPLUIDCallback);
//   the packaged cross-promotion defaults; online: the authentication request
//   while no player id is known, the version check and the configuration
//   request; offline: the cached or packaged configuration; then it waits
//   for the level list and for the splash to have been up 3 s, asks for
//   tracking consent, pushes the game view (FOREGROUND) and begins it, pops
//   the splash, stores "BUILD_NUMBER", starts the music and brings up the
//   ads and the banner.
//
// The 3 s count from the start of loading, which includes the splash's own
// show (1.1 s with its default fade) that the routine waits for; the work
// of the start-up itself costs a few milliseconds (BM_BootToGameView). At
// the hand-over the start-up scene's camera (not tagged "MainCamera", so
// Camera::Main() stays the level's) stops clearing colour.
//
// The routine never goes back. Its waiting on the network is bounded as a
// whole (NETWORK_SECONDS on the real clock, whatever the back-end does), so
// the first level starts within seconds of launch. When no usable
// configuration arrives, not even the packaged default, the start fails:
// one error line, StartFailure() says why and the run ends (the app exits
// non-zero). Level names that are not plain scene names are dropped from a
// configuration with one line. Besides the routine, Boot
// keeps the install time ("INSTALL_TIME"), the tracking-consent flow, the
// ad-revenue conversion value, reports of the device's sound mode, and
// re-checks the back-end when the app regains focus after the hand-over.
//
// Event tracking (src/services/tracking) is reached directly. Parts of the
// game built after the start-up (the ad mediation and audio ads,
// cross-promotion, push, the version check) install their entry points in Boot::Hooks() when they start. Until then a
// hook is empty and its call does nothing; a call that has a completion
// (a callback, a routine to wait for, "has the ad SDK initialised")
// completes at once.
//
// Log lines go through Logger with the tags "[Boot]" and "[Plimsa]";
// information lines show only with --verbose. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/core.h"
#include "platform/sdk/sdk.h"
#include "src/core/settings/settings.h"
#include "src/core/singleton/singleton.h"
#include "src/services/backend/backend.h"

namespace Plimsa {
// "denied", "authorized", "restricted", and "not_determined" for every other value.
std::string GetAuthorizationTrackingStatusString(AuthorizationTrackingStatus status);
}  // namespace Plimsa

// A callback waiting for the tracking-consent answer. Copies share one
// identity, so the same callback registered twice is called once; two
// callbacks made from the same plain function are the same callback too.
class AuthorizationStatusCallback {
 public:
  using Status = Plimsa::AuthorizationTrackingStatus;

  AuthorizationStatusCallback() = default;
  AuthorizationStatusCallback(std::nullptr_t) {}
  AuthorizationStatusCallback(void (*function)(Status));
  // A lambda without captures is its plain function.
  template <class F>
    requires(std::is_invocable_v<F&, Status> && !std::is_same_v<std::remove_cvref_t<F>, AuthorizationStatusCallback>)
  AuthorizationStatusCallback(F function) {
    if constexpr (std::is_convertible_v<F, void (*)(Status)>) plain_ = function;
    else callable_ = std::make_shared<std::function<void(Status)>>(std::move(function));
  }

  explicit operator bool() const { return plain_ != nullptr || callable_ != nullptr; }
  void operator()(Status status) const;
  bool operator==(const AuthorizationStatusCallback& other) const;

 private:
  void (*plain_)(Status) = nullptr;
  std::shared_ptr<std::function<void(Status)>> callable_;
};

// Entry points of the Parts built after the start-up. Each is installed by
// its Part; an empty one behaves as the header comment says.
struct BootHooks {
  // ---- Ad mediation and audio ads
  // Sets who hears the paid revenue the ad SDK reports (an empty function:
  // nobody). Boot sets a forwarder to the attribution SDK while enabled.
  std::function<void(std::function<void(const platform::sdk::AdRevenue&)>)> setPaidRevenueHandler;
  // Whether the ad mediation has initialised; an empty hook reads true.
  std::function<bool()> mediationIsInitialized;
  std::function<void(const std::string& sdkKey)> mediationInitialize;
  // Adds a handler to the ad SDK's "initialised" notification; an empty
  // hook calls the handler at once.
  std::function<void(std::function<void()>)> addMediationInitializedHandler;
  std::function<void(const std::string& userId)> mediationSetUserId;
  // The ad timing of a configuration, zero values already replaced.
  std::function<void(const Plimsa::AdsFrequencyDef&)> setAdsFrequency;
  std::function<void()> showBanner;
  std::function<void()> audioAdsInitialize;

  // ---- Cross-promotion, push and version check
  // Loads the packaged promotions; the start routine waits for it.
  std::function<engine::Routine()> crossPromoLoadDefaultData;
  std::function<void(const Plimsa::GameInfo&)> crossPromoCheckLink;
  // Hands the settings and the player id to push registration.
  std::function<void(const Plimsa::GameInfo&, const std::string& playerId)> pushSetupInfo;
  std::function<void(const Plimsa::GameInfo&)> startCheckingNewVersion;

  // ---- The platform's tracking-consent bridge. Empty: PlimsaSDK's answers
  // (this platform reports AUTHORIZED and requests nothing).
  std::function<Plimsa::AuthorizationTrackingStatus()> authorizationTrackingStatus;
  std::function<void()> requestAuthorizationTracking;
};

class Boot : public Plimsa::Utilities::SingletonPersistent<Boot> {
 public:
  static constexpr const char* TAG = "[Boot]";
  static constexpr const char* INSTALL_TIME_KEY = "INSTALL_TIME";
  static constexpr const char* BUILD_NUMBER_KEY = "BUILD_NUMBER";
  static constexpr const char* CFGID_KEY = "CFGID";
  static constexpr const char* MAX_LTV_KEY = "MAX_LTV";
  static constexpr const char* MISSING_GAME_INFO = "Please add your GameInfo object to run the game";
  // The splash stays up at least this long from the start of loading.
  static constexpr double MIN_SPLASH_SECONDS = 3.0;
  // The start-up's whole wait on the back-end (authentication, configuration
  // request, download and proxy retry together), real seconds.
  static constexpr double NETWORK_SECONDS = 6.0;
  // A conversion value is updated only this long after the install (one day less 1 ms).
  static constexpr std::int64_t CONVERSION_WINDOW_MS = 86399999;
  static constexpr int LTV_BIN_COUNT = 64;
  // Conversion-value thresholds in US dollars: 0.001 to 0.009, then 0.01 to 0.55.
  static const std::array<float, LTV_BIN_COUNT> LTV_BIN;

  static BootHooks& Hooks();

  // ---- Set in content
  engine::AssetRef<Plimsa::GameInfo> gameInfo;  // required
  bool ForceTestOfflineData = false;  // never ask the back-end for the configuration
  bool ShowATTPopup = true;
  bool SetupAdsAtStart = true;

  // ---- Engine steps
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

  // ---- State
  bool IsInternetConnected() const { return isInternetConnected_; }
  bool IsBootLoaded() const { return isBootLoaded; }
  std::int64_t InstallTime() const { return installTime; }
  bool IsNewInstall() const { return isNewInstall_; }
  // The remaining splash time the start routine computed (seconds; none before step 14).
  std::optional<double> SplashRemain() const { return splashRemain_; }
  // Seconds from the start of loading to the hand-over (none before it).
  std::optional<double> LoadingTime() const { return loadingTime_; }
  // Why the start-up gave up ("" while it has not): the run cannot start.
  static const std::string& StartFailure();
  static void ClearStartFailure();

  // ---- Ads
  // Starts the ad mediation once with gameInfo.MediationKey and adds a
  // handler to its "initialised" notification that starts the attribution
  // SDK (each call adds the handler again).
  void SetupAds();
  // The ad-quality step is done: GameApplication.isAdqualityReady, then its OnCheckSetupAds.
  void onInitFinished();

  // ---- Configuration
  // Given to every configuration routine; may run at any time after the
  // request. Stores "CFGID", copies the thresholds, the level list and the
  // debug code into GameApplication, the ad timing into the mediation.
  void OnGameConfigResponse(const Plimsa::GameConfig& config);
  // Plays these levels instead of the configured list for the rest of the
  // run (the --level option); an empty list goes back to the configured one.
  // Applied by every later configuration response.
  static void OverrideLevelList(std::vector<std::string> levels);
  static const std::vector<std::string>& LevelListOverride();
  // Push registration, cross-promotion link check and the ad SDK's user id.
  void OnPLUIDCallback(const std::string& plUid);

  // ---- Conversion value
  // Asks for a conversion-value update on the next frame.
  void MarkDirtyLTV() { dirtyLTV = true; }
  // The smallest i with value <= LTV_BIN[i]; 63 when none (NaN included).
  static int FindLTVBin(float value);

  // ---- Sound mode (called by the device bridge)
  // The report is sent on the next frame.
  void OnSoundModeChanged(const std::string& newSoundMode);

  // ---- Tracking consent
  // Not asked yet in this run and the platform has not determined it.
  bool CanTriggerATT() const;
  // Asks once per run. When the status is not determined, callbackDone and
  // the status logger wait for OnRequestTrackingAuthorizationCompleted;
  // otherwise callbackDone runs at once with the status.
  void TriggerATTPopup(AuthorizationStatusCallback callbackDone);
  // Adds a waiting callback (a missing one or one already waiting is ignored).
  static void RegisterAuthorizationStatusCallback(AuthorizationStatusCallback callback);
  static void RequestAuthorizationTrackingWithCompletionHandler();
  // The platform's answer: value is the status as decimal text (anything
  // else counts as NOT_DETERMINED). Every waiting callback is called once,
  // in registration order, and the list is emptied.
  static void OnRequestTrackingAuthorizationCompleted(const std::string& value);
  static std::size_t WaitingAuthorizationCallbacks();
  // Back to no list, as in a new process (tests).
  static void ResetAuthorizationCallbacks();

  // ---- Focus
  // The connectivity seen on regaining focus; when connected, asks for the
  // player id (while unknown), the version check and a configuration re-check.
  void OnInternetConnectionResponse(bool isConnected);

  // The value stored under "INSTALL_TIME" when it is a usable install time
  // (a non-zero 64-bit decimal number), else none.
  static std::optional<std::int64_t> ParseInstallTime(std::string_view text);
  // The shortest text that reads back as the same float ("1.8", not "1.7999999523").
  static std::string FloatText(float value);

 private:
  engine::Routine BootRoutine();
  // The steps of the routine; *finished is set on every way out but an exception.
  engine::Routine BootSteps(std::shared_ptr<bool> finished);
  // Logs why, remembers it in StartFailure and asks the application to quit.
  void FailStart(const std::string& why);
  void SetupInstallTime();
  void SendSoundMode();
  void UpdateConversionValue();
  static Plimsa::AuthorizationTrackingStatus TrackingStatus();
  static void TrackAuthorizationTrackingStatus(Plimsa::AuthorizationTrackingStatus status);
  static std::string PlayerId();

  bool isBootLoaded = false;
  bool isInternetConnected_ = false;
  std::int64_t installTime = 0;
  bool isNewInstall_ = false;
  bool dirtyLTV = false;
  std::string soundMode;
  bool soundModeChanged = false;
  bool isTriggeredATT = false;
  bool created_ = false;  // passed the creation checks
  std::optional<double> splashRemain_;
  std::optional<double> loadingTime_;
  int attributionHookId_ = 0;

  static std::optional<std::vector<AuthorizationStatusCallback>>& authorizationStatusDelegates();
};
