// MaxMediation: interstitials and rewarded videos.

#include "src/core/utils/utils.h"
#include "src/services/ads/ads.h"

using platform::sdk::AdErrorCodeName;
using platform::sdk::AdErrorInfo;
using platform::sdk::AdFormat;
using platform::sdk::AdInfo;
using platform::sdk::AdMediation;
using platform::sdk::AdPlacementType;
using platform::sdk::Attribution;

namespace {
double Now() { return engine::Time::RealtimeSinceStartup(); }
}  // namespace

// ---- Interstitial -------------------------------------------------------------------

void MaxMediation::SetupInterstitial() {
  // The SDK can report initialisation more than once; the flag keeps the events and the first load
  // from being set up again.
  if (isInterstitialSetup) return;
  isInterstitialSetup = true;
  engine::Ref<MaxMediation> self(this);
  platform::sdk::AdFormatEvents events;
  events.hidden = [self](const std::string& unit, const AdInfo&) {
    Attribution::AdClose(unit, AdPlacementType::INTERSTITIAL);
    Logger::Important("[Max Mediation]InterstitialAdClosed", "[Plimsa]");
    // Only the flag changes here. WaitInterstitial polls it and does the rest: the closed
    // callback, the timer and the next load. A failed display ends the same way.
    if (MaxMediation* m = self.Get()) m->isShowingInterstitial = false;
  };
  events.displayFailed = [self](const std::string&, const AdErrorInfo& error, const AdInfo&) {
    Logger::Error("Failed to display with error code:" + AdErrorCodeName(error.code), TAG_INTERSTITIAL);
    if (MaxMediation* m = self.Get()) m->isShowingInterstitial = false;
  };
  events.loadFailed = [self](const std::string&, const AdErrorInfo& error) {
    MaxMediation* m = self.Get();
    if (!m) return;
    Logger::Error("Failed to loaded with error code: " + AdErrorCodeName(error.code), TAG_INTERSTITIAL);
    // A load failure that arrives during a show ends that show. No retry is scheduled here because
    // WaitInterstitial requests the next ad itself.
    if (m->isShowingInterstitial) {
      m->isShowingInterstitial = false;
      return;
    }
    float delay = m->NextInterstitialRetryDelay();
    m->StartRoutine(m->DelayCall(delay, [self] {
      if (MaxMediation* again = self.Get()) again->LoadInterstitial();
    }));
  };
  events.revenuePaid = [self](const std::string& unit, const AdInfo& info) {
    Logger::Important("Interstitial OnAdRevenuePaidEvent", TAG);
    if (MaxMediation* m = self.Get()) m->ReportImpression(unit, info);
  };
  events.loaded = [self](const std::string& unit, const AdInfo&) {
    MaxMediation* m = self.Get();
    if (!m) return;
    Logger::Important("Interstitial Loaded and Ready", TAG);
    Attribution::AdLoad(unit, AdPlacementType::INTERSTITIAL);
    // Readiness checks and the show use this id, so it is stored along with the loaded flag.
    m->_loadedInterstitialAdUnit = unit.empty() ? m->FirstOf(m->_interstitialAdUnits) : unit;
    m->isInterstitialLoaded = true;
  };
  events.clicked = [](const std::string& unit, const AdInfo&) {
    Logger::Important("Interstitial Clicked", TAG);
    Attribution::AdClick(unit, AdPlacementType::INTERSTITIAL);
  };
  events.displayed = [](const std::string& unit, const AdInfo&) {
    Logger::Important("OnInterstitialDisplayedEvent", TAG);
    Attribution::AdImpression(unit, AdPlacementType::INTERSTITIAL);
  };
  AdMediation::SetEvents(AdFormat::INTERSTITIAL, std::move(events));
  LoadInterstitial();
  // Starting the interval at setup makes the first interstitial of a session wait as long as later
  // ones.
  InterSeenTime = Now();
}

void MaxMediation::LoadInterstitial() {
  // Avoids requesting a second ad while one is waiting. ShowInterstitial clears the flag before
  // showing, which is what lets the reload after closing get through.
  if (isInterstitialLoaded || _interstitialAdUnits.empty()) return;
  Logger::Important("[Max Mediation]Request Load Interstitial", "[Plimsa]");
  AdMediation::LoadInterstitial(_interstitialAdUnits.front());
}

// The time runs from setup or from the end of the last interstitial, and the limit itself does not
// count: with Interstitial 30, exactly 30.0 seconds is still too early and 30.1 passes.
bool MaxMediation::IsInterstitialReachFrequency() const { return Now() - InterSeenTime > AdsFrequency.Interstitial; }

// Shows an interstitial if everything allows it, and otherwise runs callbackClosed at once so the
// caller can go on. When an ad does start, the callback is stored and WaitInterstitial runs it
// after the ad ends. A call made during a show returns without running or storing its callback.
void MaxMediation::ShowInterstitial(std::function<void()> callbackClosed) {
  if (isShowingInterstitial) return;
  if (!isAdsTurnedOff && isInitialize) {
    // A rewarded video was displayed since the last request, so this one interstitial is skipped.
    // The flag is used up here and the next request is judged normally.
    if (isShowVideoRewarded) {
      isShowVideoRewarded = false;
    } else if (isInterstitialLoaded && AdMediation::IsInterstitialReady(_loadedInterstitialAdUnit) &&
               IsInterstitialReachFrequency()) {
      interstitalRetryCount = 0;
      isInterstitialLoaded = false;
      InterstitialClosedCallback = std::move(callbackClosed);
      AdMediation::ShowInterstitial(_loadedInterstitialAdUnit);
      // Must be true before the routine starts, because WaitInterstitial treats false as "the ad
      // has ended".
      isShowingInterstitial = true;
      if (waitingInterstitial.IsRunning()) StopRoutine(waitingInterstitial);
      waitingInterstitial = StartRoutine(WaitInterstitial());
      return;
    }
  }
  if (callbackClosed) callbackClosed();
}

engine::Routine MaxMediation::WaitInterstitial() {
  while (isShowingInterstitial) co_await engine::NextFrame{};
  // Moved to a local and the member emptied before the call, so the callback runs once and the
  // member is free for a new one.
  std::function<void()> closed = std::move(InterstitialClosedCallback);
  InterstitialClosedCallback = nullptr;
  if (closed) closed();
  // The interval restarts after the ad has gone, so time spent watching it does not count towards
  // the next one.
  InterSeenTime = Now();
  LoadInterstitial();
  waitingInterstitial = {};
  // Tells the audio ads that the screen is free again. PlayOnManager installs this and may start
  // its audio logo from it. It also runs after a failed display.
  if (onInterstitialGone) onInterstitialGone();
}

// ---- Rewarded video -----------------------------------------------------------------

void MaxMediation::SetupRewardedVideo() {
  if (isRewardedVideoSetup) return;
  isRewardedVideoSetup = true;
  engine::Ref<MaxMediation> self(this);
  platform::sdk::AdFormatEvents events;
  events.loaded = [self](const std::string& unit, const AdInfo&) {
    MaxMediation* m = self.Get();
    if (!m) return;
    // The id and the ready flag are set before the listeners run, so a listener can show the video
    // straight away.
    m->_loadedRVAdUnit = unit.empty() ? m->FirstOf(m->_rewardedVideoAdUnits) : unit;
    m->isRewardedVideoReady = true;
    Logger::Important("RewardedVideoAdLoaded : " + unit, TAG);
    Attribution::AdLoad(unit, AdPlacementType::REWARDED_VIDEO);
    // A copy: a listener may unregister itself.
    auto listeners = m->rewardedVideoLoadedCallback;
    for (auto& [id, callback] : listeners)
      if (callback) callback();
    // A listener may have destroyed this component, so the Ref is resolved again before the status
    // callback is used.
    if (MaxMediation* still = self.Get(); still && still->RewardedVideoStatusChange) still->RewardedVideoStatusChange(true);
  };
  events.hidden = [self](const std::string& unit, const AdInfo&) {
    Logger::Important("RewardedVideoAdClosed", TAG);
    Attribution::AdClose(unit, AdPlacementType::REWARDED_VIDEO);
    // Closing says nothing about the reward, which is tracked separately in
    // isRewardedCallbackReturn. WaitRewardedVideo combines the two.
    if (MaxMediation* m = self.Get()) m->isRewardedVideoShowing = false;
  };
  events.rewardReceived = [self](const std::string& unit, const platform::sdk::AdReward&, const AdInfo&) {
    Attribution::LogEvent("video_reward_received", "");
    Logger::Important("RewardedVideoAdRewarded : " + unit, TAG);
    if (MaxMediation* m = self.Get()) m->isRewardedCallbackReturn = true;
  };
  events.clicked = [](const std::string& unit, const AdInfo&) {
    Logger::Important("Rewarded Video Clicked", TAG);
    Attribution::AdClick(unit, AdPlacementType::REWARDED_VIDEO);
  };
  events.displayed = [self](const std::string& unit, const AdInfo&) {
    // Makes the next ShowInterstitial skip its ad, so a player does not get one right after a
    // rewarded video.
    if (MaxMediation* m = self.Get()) m->isShowVideoRewarded = true;
    Logger::Important("Rewarded Video Showed", TAG);
    Attribution::AdImpression(unit, AdPlacementType::REWARDED_VIDEO);
  };
  events.revenuePaid = [self](const std::string& unit, const AdInfo& info) {
    Logger::Important("Rewarded Video OnAdRevenuePaidEvent", TAG);
    if (MaxMediation* m = self.Get()) m->ReportImpression(unit, info);
  };
  events.displayFailed = [self](const std::string&, const AdErrorInfo& error, const AdInfo&) {
    Logger::Important("RewardedVideoAdShowFailed: " + AdErrorCodeName(error.code), TAG);
    if (MaxMediation* m = self.Get()) {
      // Two flags because WaitRewardedVideo has two loops: the first ends when showing is false,
      // and the second ends with a failure result instead of waiting for a reward.
      m->isRewardedVideoShowing = false;
      m->isRewardedFailedToDisplay = true;
    }
  };
  events.loadFailed = [self](const std::string&, const AdErrorInfo& error) {
    MaxMediation* m = self.Get();
    if (!m) return;
    Logger::Error("Failed to loaded with error code: " + AdErrorCodeName(error.code), TAG_RV);
    float delay = m->NextRewardedRetryDelay();
    // Uses the pause-aware reload rather than DelayCall, so a retry does not go out while the app
    // is in the background.
    m->StartRoutine(m->DelayedRewardedReload(delay));
  };
  AdMediation::SetEvents(AdFormat::REWARDED, std::move(events));
  LoadRewardedVideo();
  if (AdsFrequency.DelayLoadRV != 0) StartRoutine(DelayedRewardedReload(static_cast<float>(AdsFrequency.DelayLoadRV)));
  else LoadRewardedVideo();
}

void MaxMediation::LoadRewardedVideo() {
  if (_rewardedVideoAdUnits.empty()) return;
  AdMediation::LoadRewardedAd(_rewardedVideoAdUnits.front());
}

engine::Routine MaxMediation::DelayedRewardedReload(float seconds) {
  co_await engine::WaitForSecondsRealtime{seconds};
  // The pause state is read only when the delay ends. If the app is paused then, the load waits
  // for the resume plus DELAY_AFTER_INTERRUPT_TIMER; a pause that began and ended within the delay
  // changes nothing.
  bool interrupted = isAppPaused;
  while (isAppPaused) co_await engine::NextFrame{};
  if (interrupted) co_await engine::WaitForSecondsRealtime{DELAY_AFTER_INTERRUPT_TIMER};
  LoadRewardedVideo();
}

// Starts a loaded video and leaves the outcome to WaitRewardedVideo. With nothing loaded only
// closedCallback runs, and with a video already showing neither callback does, so callers should
// check IsRewardedVideoReady first.
void MaxMediation::ShowRewardedVideo(std::function<void(bool)> rewardedCallback, std::function<void()> closedCallback) {
  if (isRewardedVideoShowing) return;
  if (!isRewardedVideoReady) {
    if (closedCallback) closedCallback();
    return;
  }
  // The loaded ad is used up by this show; only the next loaded event makes the video ready again.
  isRewardedVideoReady = false;
  if (LoadingEvent) LoadingEvent->Raise(true);
  rewardedVideoCallback = std::move(rewardedCallback);
  rewardedVideoClosedCallback = std::move(closedCallback);
  // The three flags are reset before the SDK call, so an event raised from within that call is not
  // overwritten.
  isRewardedVideoShowing = true;
  isRewardedCallbackReturn = false;
  isRewardedFailedToDisplay = false;
  AdMediation::ShowRewardedAd(_loadedRVAdUnit);
  if (waitingRewardedVideo.IsRunning()) StopRoutine(waitingRewardedVideo);
  waitingRewardedVideo = StartRoutine(WaitRewardedVideo());
}

// Waits in two steps, first for the video to end and then for the reward. The closed callback runs
// between them, the result callback after the second. LoadingEvent, raised in ShowRewardedVideo,
// is lowered just before the result.
engine::Routine MaxMediation::WaitRewardedVideo() {
  while (isRewardedVideoShowing) co_await engine::NextFrame{};
  std::function<void()> closed = std::move(rewardedVideoClosedCallback);
  rewardedVideoClosedCallback = nullptr;
  if (closed) closed();
  float ticker = 0;
  // The reward event may come after the close event, so a missing reward is given
  // REWARD_GRACE_SECONDS before it counts as a failure. If the limit were 0.25 with frames of 0.1,
  // the third pass would reach 0.3 and give up. A reward that is already in skips the loop.
  while (!isRewardedCallbackReturn && !isRewardedFailedToDisplay) {
    ticker += engine::Time::UnscaledDeltaTime();
    if (ticker >= REWARD_GRACE_SECONDS) {
      isRewardedFailedToDisplay = true;
    } else {
      co_await engine::NextFrame{};
    }
  }
  if (LoadingEvent) LoadingEvent->Raise(false);
  std::function<void(bool)> result = std::move(rewardedVideoCallback);
  rewardedVideoCallback = nullptr;
  // The loop ends with a reward or a failure; if both flags are set, the failure wins.
  bool success = !isRewardedFailedToDisplay;
  isRewardedFailedToDisplay = false;
  // The handle and the stored callback are cleared before the result is delivered, so a result
  // callback that starts another show does not stop this routine or lose its own callback.
  waitingRewardedVideo = {};
  if (result) result(success);
  LoadRewardedVideo();
}

// The id is the only way to remove the listener. Registering does not call it for a video that is
// already loaded, so check readiness separately.
int MaxMediation::RegisterRewardedLoadedCallback(std::function<void()> callback) {
  int id = nextCallbackId_++;
  rewardedVideoLoadedCallback.emplace_back(id, std::move(callback));
  return id;
}

void MaxMediation::UnRegisterRewardedLoadedCallback(int id) {
  std::erase_if(rewardedVideoLoadedCallback, [id](const auto& entry) { return entry.first == id; });
}
