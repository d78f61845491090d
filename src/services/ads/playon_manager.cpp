// PlayOnManager: the audio-ad SDK's two units and the rewarded audio request.

#include <cmath>

#include "src/core/utils/utils.h"
#include "src/services/ads/ads.h"

using platform::sdk::Attribution;
using platform::sdk::AudioAdActionButton;
using platform::sdk::AudioAdAnchor;
using platform::sdk::AudioAds;
using platform::sdk::AudioAdType;

DW_REGISTER_COMPONENT(PlayOnManager, "PlayOnManager") {
  t.Field("IsInitializeAtStart", &PlayOnManager::IsInitializeAtStart);
  t.Field("YOUR_ANDROID_APP_KEY", &PlayOnManager::YOUR_ANDROID_APP_KEY);
  t.Field("YOUR_IOS_APP_KEY", &PlayOnManager::YOUR_IOS_APP_KEY);
  t.Field("IOS_APPSTORE_ID", &PlayOnManager::IOS_APPSTORE_ID);
  t.Field("delayTimer", &PlayOnManager::delayTimer);
  // Turns off both units as a source for rewarded requests through IsAudioAdAvailable. The units
  // are still created, and the automatic logo does not test it.
  t.Field("enableRewardedAudioAds", &PlayOnManager::enableRewardedAudioAds);
}

namespace {

double Now() { return engine::Time::RealtimeSinceStartup(); }

// The seconds component (0 to 59) of the time since a moment, as text.
std::string SecondsSince(double since) {
  // A clock that appears to run backwards counts as zero. After 125.9 seconds the whole part is
  // 125 and the result is "5", so minutes are lost.
  long long whole = static_cast<long long>(std::floor(std::max(0.0, Now() - since)));
  return std::to_string(whole % 60);
}

}  // namespace

void PlayOnManager::Start() {
  if (IsInitializeAtStart) Initialize();
}

void PlayOnManager::OnApplicationPause(bool paused) { AudioAds::OnPause(paused); }

void PlayOnManager::OnDestroy() {
  if (adUnit) AudioAds::DestroyUnit(adUnit);
  if (raAdUnit) AudioAds::DestroyUnit(raAdUnit);
  // Zero means "no unit" throughout this class, so nothing can use the destroyed ids afterwards.
  adUnit = raAdUnit = 0;
  AudioAds::SetInitializationFinishedHandler({});
  if (MaxMediation* mediation = MaxMediation::Instance()) mediation->onInterstitialGone = nullptr;
}

void PlayOnManager::Initialize() {
  if (AudioAds::IsInitialized()) return;
  // Starts the delayTimer period, so the first automatic logo also has to wait it out. A repeated
  // call returns above and does not restart the timer.
  startTimer = Now();
  AudioAds::SetLogLevelDebug();
  engine::Ref<PlayOnManager> self(this);
  // Installed before the SDK is started, so its completion always finds a handler.
  AudioAds::SetInitializationFinishedHandler([self] {
    if (PlayOnManager* manager = self.Get()) manager->OnInitialized();
  });
  // Both values are required; with either one empty the SDK is not started, though the
  // interstitial callback below is still installed.
  if (!YOUR_ANDROID_APP_KEY.empty() && !IOS_APPSTORE_ID.empty()) AudioAds::Initialize(YOUR_ANDROID_APP_KEY);
  if (MaxMediation* mediation = MaxMediation::Instance()) {
    mediation->onInterstitialGone = [self] {
      if (PlayOnManager* manager = self.Get()) manager->OnInterstitialGone();
    };
  }
}

void PlayOnManager::OnInitialized() {
  Logger::Important("Audio ads SDK initialised", TAG);
  // The SDK's notification already arrives from the frame's tick, on the main thread.
  CreateAudioLogoUnit();
  CreateRewardedUnit();
}

void PlayOnManager::CreateAudioLogoUnit() {
  // A second initialisation replaces the unit. The old one is closed and destroyed first, so its
  // id is not leaked.
  if (adUnit) {
    AudioAds::CloseAd(adUnit);
    AudioAds::DestroyUnit(adUnit);
  }
  adUnit = AudioAds::CreateUnit(AudioAdType::AUDIO_LOGO_AD);
  AudioAds::SetLogo(adUnit, AudioAdAnchor::TOP_LEFT, 20, 120, 64);
  AudioAds::SetActionButton(adUnit, AudioAdActionButton::MUTE, 5);
  engine::Ref<PlayOnManager> self(this);
  platform::sdk::AudioAdUnitEvents events;
  events.availabilityChanged = [self](bool available) {
    PlayOnManager* m = self.Get();
    if (!m) return;
    // Restarted at each availability change, so the impression event reports the seconds since the
    // latest change.
    m->banReqTimer = Now();
    // The logo unit also counts as a fallback in IsAudioAdAvailable, so its changes are forwarded
    // just like those of the rewarded unit.
    if (m->OnRewardedAudioStatusUpdate) m->OnRewardedAudioStatusUpdate(available);
  };
  events.shown = [] { Attribution::LogEvent("showed_OdeeoAds", ""); };
  events.closed = [self] {
    Attribution::LogEvent("closed_OdeeoAds", "");
    // The logo may be playing for a rewarded request when the rewarded unit had no ad. Ending the
    // request here allows the next one.
    if (PlayOnManager* m = self.Get(); m && m->isRewardedAudioShowing) m->EndRequest();
  };
  events.clicked = [] { Attribution::LogEvent("clicked_OdeeoAds", ""); };
  events.impression = [self](const std::string&) {
    if (PlayOnManager* m = self.Get()) Attribution::LogEvent("impression_OdeeoAds", SecondsSince(m->banReqTimer));
  };
  AudioAds::SetEvents(adUnit, std::move(events));
}

void PlayOnManager::CreateRewardedUnit() {
  if (raAdUnit) {
    AudioAds::CloseAd(raAdUnit);
    AudioAds::DestroyUnit(raAdUnit);
  }
  raAdUnit = AudioAds::CreateUnit(AudioAdType::REWARDED_AUDIO_LOGO_AD);
  AudioAds::SetLogo(raAdUnit, AudioAdAnchor::TOP_LEFT, 20, 120, 128);
  AudioAds::SetPopup(raAdUnit, AudioAdAnchor::TOP_RIGHT, 20, 120);
  AudioAds::SetReward(raAdUnit, "EndLevel", 100);
  AudioAds::SetActionButton(raAdUnit, AudioAdActionButton::NONE, 10);
  engine::Ref<PlayOnManager> self(this);
  platform::sdk::AudioAdUnitEvents events;
  events.availabilityChanged = [self](bool available) {
    PlayOnManager* m = self.Get();
    if (!m) return;
    m->raReqTimer = Now();
    if (m->OnRewardedAudioStatusUpdate) m->OnRewardedAudioStatusUpdate(available);
  };
  events.impression = [self](const std::string&) {
    if (PlayOnManager* m = self.Get())
      Attribution::LogEvent("impression_RewardedOdeeoAds", SecondsSince(m->raReqTimer));
  };
  events.reward = [self](float) {
    Attribution::LogEvent("rewarded_RewardedOdeeoAds", "");
    PlayOnManager* m = self.Get();
    if (!m) return;
    // Called through a copy, so the function stays alive even if the callback causes the member to
    // be replaced or cleared.
    std::function<void()> success = m->onSuccess;
    if (success) success();
    // Ends the request, which also makes a running CloseWait finish without reporting a failure.
    m->EndRequest();
  };
  events.closed = [self] {
    Attribution::LogEvent("closed_RewardedOdeeoAds", "");
    if (PlayOnManager* m = self.Get()) {
      if (m->closeWait_.IsRunning()) m->StopRoutine(m->closeWait_);
      // The ad can close before its reward arrives, so closing only starts a timed wait. An
      // earlier wait is stopped first, leaving a single deadline.
      m->closeWait_ = m->StartRoutine(m->CloseWait());
    }
  };
  AudioAds::SetEvents(raAdUnit, std::move(events));
}

// The flag and both callbacks are cleared together, so a finished request cannot be answered a
// second time.
void PlayOnManager::EndRequest() {
  isRewardedAudioShowing = false;
  onSuccess = nullptr;
  onFailure = nullptr;
}

// Gives a late reward CLOSE_WAIT_SECONDS to arrive. If the reward handler ends the request in that
// time, the loop stops quietly; otherwise the failure callback runs.
engine::Routine PlayOnManager::CloseWait() {
  double end = Now() + CLOSE_WAIT_SECONDS;
  while (isRewardedAudioShowing) {
    if (Now() > end) {
      // Copied first because EndRequest clears the member. The request is ended before the call so
      // the callback can start a new one, and the break keeps this loop from watching that new
      // request.
      std::function<void()> failure = onFailure;
      EndRequest();
      if (failure) failure();
      break;
    }
    co_await engine::NextFrame{};
  }
  closeWait_ = {};
}

bool PlayOnManager::HasAd(int unit) const { return unit != 0 && AudioAds::IsAdAvailable(unit); }

bool PlayOnManager::IsAudioAdAvailable() const {
  if (!enableRewardedAudioAds) return false;
  // The rewarded unit is asked first; the plain logo unit is accepted as a substitute when it has
  // no ad.
  if (raAdUnit && AudioAds::HasUnit(raAdUnit) && AudioAds::IsAdAvailable(raAdUnit)) return true;
  return HasAd(adUnit);
}

// Accepts one request at a time. When another is running or no ad is available, failure is called
// at once and the running request keeps its own callbacks.
void PlayOnManager::ShowRewardedAudioAd(std::function<void()> success, std::function<void()> failure) {
  if (IsAudioAdAvailable() && !isRewardedAudioShowing) {
    isRewardedAudioShowing = true;
    onSuccess = std::move(success);
    onFailure = std::move(failure);
    if (HasAd(raAdUnit)) {
      // The logo is closed first so that the two units do not play together.
      AudioAds::CloseAd(adUnit);
      AudioAds::ShowAd(raAdUnit);
    } else {
      AudioAds::ShowAd(adUnit);
    }
    return;
  }
  if (failure) failure();
}

void PlayOnManager::OnInterstitialGone() {
  // Limits how often the logo starts by itself. With delayTimer 60 and a start at 0, an
  // interstitial ending at 40 is ignored; one at 75 is accepted and moves the next chance to 135.
  // The period restarts even if no logo ends up playing.
  if (Now() - startTimer < delayTimer) return;
  startTimer = Now();
  if (autoShow_.IsRunning()) StopRoutine(autoShow_);
  autoShow_ = StartRoutine(AutoShowAudioLogo());
}

engine::Routine PlayOnManager::AutoShowAudioLogo() {
  float polled = 0;
  while (!HasAd(adUnit) && polled < POLL_LIMIT_SECONDS) {
    co_await engine::WaitForSecondsRealtime{POLL_SECONDS};
    // Adds up the nominal intervals rather than measured time, so a slow frame does not shorten
    // the number of polls.
    polled += POLL_SECONDS;
  }
  // Asked again because the loop may have ended on its limit without an ad. A rewarded request may
  // also have begun during the wait, and the logo must not play over it.
  if (HasAd(adUnit) && !isRewardedAudioShowing) AudioAds::ShowAd(adUnit);
  autoShow_ = {};
}
