// AdsManager: the rewarded-ads facade.

#include "src/services/ads/ads.h"

// Combines two ad sources, rewarded video and rewarded audio, into one readiness state and one
// show request. Start takes a first reading and then installs a handler in both sources; each
// change they report leads to a fresh check of both, and listeners hear only when the combined
// answer flips. Show requests ask the sources again rather than rely on the cached hasVideoAds.
DW_REGISTER_COMPONENT(AdsManager, "AdsManager") {}

void AdsManager::Start() {
  UpdateVideoAdStatus(false);
  RegisterEvents();
}

void AdsManager::OnDestroy() { UnregisterEvents(); }

void AdsManager::RegisterEvents() {
  UnregisterEvents();
  // The handler can outlive this component, so it holds a Ref and looks the manager up on each
  // call.
  engine::Ref<AdsManager> self(this);
  auto update = [self](bool available) {
    if (AdsManager* manager = self.Get()) manager->UpdateVideoAdStatus(available);
  };
  if (MaxMediation* mediation = MaxMediation::Instance()) mediation->RewardedVideoStatusChange = update;
  if (PlayOnManager* playOn = PlayOnManager::Instance()) playOn->OnRewardedAudioStatusUpdate = update;
}

void AdsManager::UnregisterEvents() {
  // Both callbacks hold only this manager's handler, so dropping them detaches it.
  if (MaxMediation* mediation = MaxMediation::Instance()) mediation->RewardedVideoStatusChange = nullptr;
  if (PlayOnManager* playOn = PlayOnManager::Instance()) playOn->OnRewardedAudioStatusUpdate = nullptr;
}

bool AdsManager::IsRewardedAdReady() const {
  MaxMediation* mediation = MaxMediation::Instance();
  PlayOnManager* playOn = PlayOnManager::Instance();
  return (mediation && mediation->IsRewardedVideoReady()) || (playOn && playOn->IsAudioAdAvailable());
}

void AdsManager::UpdateVideoAdStatus(bool) {
  // The reported value is ignored because it covers one source only. If video reports false while
  // an audio ad is available, the combined state stays true and no listener runs.
  bool now = IsRewardedAdReady();
  if (now == hasVideoAds) return;
  hasVideoAds = now;
  // Iterating over a copy lets a listener register or unregister during the loop. One removed
  // midway is still called in this round.
  auto listeners = OnVideoAdStatusCallback;
  for (auto& [id, action] : listeners)
    if (action) action();
}

int AdsManager::RegisterVideoAdStatusCallback(std::function<void()> action) {
  int id = nextId_++;
  OnVideoAdStatusCallback.emplace_back(id, std::move(action));
  return id;
}

void AdsManager::UnregisterVideoAdStatusCallback(int id) {
  std::erase_if(OnVideoAdStatusCallback, [id](const auto& entry) { return entry.first == id; });
}

void AdsManager::ShowRewardedAd(std::function<void()> onSuccess, std::function<void()> onFailure) {
  MaxMediation* mediation = MaxMediation::Instance();
  PlayOnManager* playOn = PlayOnManager::Instance();
  // Video comes first and audio is the fallback. With neither ready, onFailure runs before this
  // method returns.
  if (mediation && mediation->IsRewardedVideoReady()) {
    ShowRewardedVideo(std::move(onSuccess), std::move(onFailure));
  } else if (playOn && playOn->IsAudioAdAvailable()) {
    ShowRewardedAudio(std::move(onSuccess), std::move(onFailure));
  } else if (onFailure) {
    onFailure();
  }
}

void AdsManager::ShowRewardedVideo(std::function<void()> onSuccess, std::function<void()> onFailure) {
  MaxMediation* mediation = MaxMediation::Instance();
  if (!mediation) return;
  mediation->ShowRewardedVideo(
      [onSuccess, onFailure](bool success) {
        if (success && onSuccess) onSuccess();
        if (!success && onFailure) onFailure();
      },
      nullptr);
}

void AdsManager::ShowRewardedAudio(std::function<void()> onSuccess, std::function<void()>) {
  if (PlayOnManager* playOn = PlayOnManager::Instance()) playOn->ShowRewardedAudioAd(nullptr, nullptr);
  if (onSuccess) onSuccess();
}
