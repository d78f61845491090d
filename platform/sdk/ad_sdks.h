#pragma once
// Local stand-ins for the two outside ad SDKs, included through sdk.h.
//
// - AdMediation: the ad mediation SDK (banner, interstitial and rewarded
//   units). No ad network is reached: every ad it "serves" is a house ad of
//   this game. A load completes loadSeconds after it was asked for; it fills
//   with the probability fillRate, else fails with NO_FILL; a scripted
//   outcome (ScriptLoads) replaces the draw, including a time-out that
//   fails with NETWORK_TIMEOUT after timeoutSeconds. A shown full-screen ad
//   counts down in real time: an interstitial offers its close button after
//   closeAfterSeconds, a rewarded ad too, but grants its reward only once
//   rewardedSeconds have run (closing earlier forfeits it). Every display
//   pays a small revenue (revenuePerImpression, US dollars). The banner is a
//   strip at the bottom centre; whoever draws reads BannerState().
// - AudioAds: the audio-ad SDK (an audio logo unit and a rewarded audio logo
//   unit). A created unit gets an ad availableAfterSeconds after creation
//   (or after its last ad ended), plays it for adSeconds and reports the
//   events of the real SDK; the drawing and the sound are the game's.
//
// Neither SDK calls back inside the call that caused an event: events wait
// in a queue and are delivered, in order, by Tick(seconds), which the game
// calls once per frame on the main thread with the frame's real time (tests
// call it with the seconds they want to pass). Log lines start
// "AdMediation: " or "AudioAds: ". Main thread only; nothing here throws.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::sdk {

// ---- The ad mediation SDK ---------------------------------------------------------------

// The SDK's error codes, with the real SDK's numbers.
enum class AdErrorCode {
  UNSPECIFIED = -1,
  NO_FILL = 204,
  AD_LOAD_FAILED = -5001,
  NETWORK_ERROR = -1000,
  NETWORK_TIMEOUT = -1001,
  NO_NETWORK = -1009,
  FULLSCREEN_AD_ALREADY_SHOWING = -23,
  FULLSCREEN_AD_NOT_READY = -24,
};
// "NO_FILL", "NETWORK_TIMEOUT", ...; "UNSPECIFIED" for a number it does not know.
std::string AdErrorCodeName(AdErrorCode code);

enum class AdFormat { BANNER = 0, INTERSTITIAL = 1, REWARDED = 2 };

// What the SDK tells about a served ad.
struct AdInfo {
  std::string adUnitIdentifier;
  std::string creativeIdentifier;
  std::string networkName;
  std::string networkPlacement;
  double revenue = 0;  // US dollars; 0 until the ad was displayed
};

struct AdErrorInfo {
  AdErrorCode code = AdErrorCode::UNSPECIFIED;
  std::string message;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

// The handlers of one ad format; empty ones are skipped. Banners never get
// displayed, displayFailed, hidden or reward.
struct AdFormatEvents {
  std::function<void(const std::string& unit, const AdInfo&)> loaded;
  std::function<void(const std::string& unit, const AdErrorInfo&)> loadFailed;
  std::function<void(const std::string& unit, const AdInfo&)> displayed;
  std::function<void(const std::string& unit, const AdErrorInfo&, const AdInfo&)> displayFailed;
  std::function<void(const std::string& unit, const AdInfo&)> hidden;
  std::function<void(const std::string& unit, const AdInfo&)> clicked;
  std::function<void(const std::string& unit, const AdInfo&)> revenuePaid;
  std::function<void(const std::string& unit, const AdReward&, const AdInfo&)> rewardReceived;
};

// The stand-in's behaviour. The game sets it from its settings asset; tests
// set what they need.
struct AdMediationSettings {
  double initSeconds = 0.5;        // from Initialize to the initialised event
  double loadSeconds = 2.0;        // from a load request to its answer
  double fillRate = 1.0;           // 0..1: the share of loads that fill
  double timeoutSeconds = 10.0;    // a scripted time-out answers after this long
  double closeAfterSeconds = 5.0;  // a full-screen ad's close button appears after this long
  double rewardedSeconds = 15.0;   // a rewarded ad's length: watched to here, it grants its reward
  double revenuePerImpression = 0.0015;
};

enum class LoadOutcome { FILL, NO_FILL, TIMEOUT, ERROR };

// The full-screen ad on screen, for the one who draws it and for a player's hand.
struct FullScreenAdState {
  AdFormat format = AdFormat::INTERSTITIAL;
  std::string unitId;
  std::string creativeIdentifier;
  double elapsed = 0;        // seconds on screen
  double closeAfter = 0;     // the close button appears at this elapsed time
  double length = 0;         // a rewarded ad's length (0 for an interstitial)
  bool rewardEarned = false;  // a rewarded ad ran to its end
  bool CanClose() const { return elapsed >= closeAfter; }
  // Whole seconds still to count down: to the close button for an
  // interstitial, to the reward for a rewarded ad; 0 once there.
  int SecondsLeft() const;
};

struct BannerState {
  bool created = false;
  bool loaded = false;
  bool visible = false;  // shown by the game and loaded: on screen
  std::string unitId;
  std::uint32_t backgroundRgba = 0;  // 0xRRGGBBAA
};

class AdMediation {
 public:
  static void Configure(AdMediationSettings settings);
  static const AdMediationSettings& Settings();
  // The next loads of a format answer with these outcomes, in order, before
  // the fill rate decides again.
  static void ScriptLoads(AdFormat format, std::vector<LoadOutcome> outcomes);

  static void SetSdkKey(std::string key);
  // Starts the SDK; the initialised handler runs initSeconds later (a
  // warning line when no key was set; the SDK still starts). A second call
  // changes nothing.
  static void Initialize();
  static bool IsInitialized();
  static void SetInitializedHandler(std::function<void()> handler);
  static void SetUserId(std::string userId);
  static const std::string& UserId();

  static void SetEvents(AdFormat format, AdFormatEvents events);

  // Banner: created at the bottom centre; created again, it loads again.
  static void CreateBanner(const std::string& unit);
  static void SetBannerBackgroundColor(const std::string& unit, std::uint32_t rgba);
  static void ShowBanner(const std::string& unit);
  static void HideBanner(const std::string& unit);
  static BannerState Banner();

  // Interstitial and rewarded: one loaded ad per unit; a load while one is
  // loaded or loading changes nothing.
  static void LoadInterstitial(const std::string& unit);
  static bool IsInterstitialReady(const std::string& unit);
  static void ShowInterstitial(const std::string& unit, const std::string& placement = "",
                               const std::string& customData = "");
  static void LoadRewardedAd(const std::string& unit);
  static bool IsRewardedAdReady(const std::string& unit);
  static void ShowRewardedAd(const std::string& unit, const std::string& placement = "",
                             const std::string& customData = "");

  // The full-screen ad on screen, if any.
  static std::optional<FullScreenAdState> Showing();
  // The player's close button: refused (false) before it appears.
  static bool Close();
  // The player taps the ad (or the banner when no full-screen ad is up).
  static void Click();

  // Advances the SDK's clock and delivers the due events.
  static void Tick(double seconds);
  // Back to a fresh SDK with default settings and no handlers (tests, a new launch).
  static void Reset();
};

// ---- The audio-ad SDK -------------------------------------------------------------------

enum class AudioAdType { AUDIO_LOGO_AD, REWARDED_AUDIO_LOGO_AD };
enum class AudioAdAnchor { TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT, CENTER };
enum class AudioAdActionButton { MUTE, NONE };

struct AudioAdUnitEvents {
  std::function<void(bool available)> availabilityChanged;
  std::function<void()> shown;
  std::function<void()> closed;
  std::function<void()> clicked;
  std::function<void(const std::string& impressionData)> impression;
  std::function<void(float amount)> reward;  // the rewarded unit only
};

struct AudioAdsSettings {
  double initSeconds = 0.5;
  double availableAfterSeconds = 3.0;  // from creation (or an ad's end) to an available ad
  double adSeconds = 4.0;              // an audio ad's length; a rewarded one rewards at its end
  bool fill = true;                    // false: no unit ever has an ad
};

// A created unit as the game draws it.
struct AudioAdUnitState {
  int id = 0;
  AudioAdType type = AudioAdType::AUDIO_LOGO_AD;
  AudioAdAnchor logoAnchor = AudioAdAnchor::TOP_LEFT;
  int logoX = 0, logoY = 0, logoSize = 0;
  AudioAdAnchor popupAnchor = AudioAdAnchor::TOP_RIGHT;
  int popupX = 0, popupY = 0;
  bool hasPopup = false;
  std::string rewardType;
  float rewardValue = 0;
  AudioAdActionButton button = AudioAdActionButton::NONE;
  double buttonDelay = 0;
  bool available = false;
  bool playing = false;
  double elapsed = 0;  // seconds the ad on screen has played
};

class AudioAds {
 public:
  static void Configure(AudioAdsSettings settings);
  static const AudioAdsSettings& Settings();

  static bool IsInitialized();
  static void SetLogLevelDebug();
  static void SetInitializationFinishedHandler(std::function<void()> handler);
  // Starts the SDK with an app key; an empty key is refused with a warning line.
  static void Initialize(const std::string& appKey);
  static void OnPause(bool paused);
  static bool IsPaused();

  // Units: ids start at 1; 0 is no unit.
  static int CreateUnit(AudioAdType type);
  static void DestroyUnit(int id);
  static bool HasUnit(int id);
  static void SetLogo(int id, AudioAdAnchor anchor, int x, int y, int size);
  static void SetPopup(int id, AudioAdAnchor anchor, int x, int y);
  static void SetReward(int id, const std::string& type, float value);
  static void SetActionButton(int id, AudioAdActionButton button, double delaySeconds);
  static void SetEvents(int id, AudioAdUnitEvents events);
  static bool IsAdAvailable(int id);
  static void ShowAd(int id);
  static void CloseAd(int id);
  // Every created unit, in creation order.
  static std::vector<AudioAdUnitState> Units();

  static void Tick(double seconds);
  static void Reset();
};

}  // namespace platform::sdk
