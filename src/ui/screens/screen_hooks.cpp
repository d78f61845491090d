/*
 * Forwards the screens' requests to std::function slots in one shared object. Each call tests its
 * slot first, because invoking an empty std::function throws; an empty slot yields false, 0 or
 * nothing, except that the interstitial call still runs its callback.
 */
#include "src/ui/screens/screens.h"

ScreenHooks& ScreenHooks::Get() {
  // Built on first use, so installing a hook does not depend on the order in which static objects
  // are initialized.
  static ScreenHooks hooks;
  return hooks;
}

bool ScreenHooks::IsRewardedAdReady() { return Get().isRewardedAdReady && Get().isRewardedAdReady(); }

void ScreenHooks::ShowRewardedAd(std::function<void()> onSuccess) {
  if (Get().showRewardedAd) Get().showRewardedAd(std::move(onSuccess));
}

bool ScreenHooks::IsRewardedVideoReady() { return Get().isRewardedVideoReady && Get().isRewardedVideoReady(); }

int ScreenHooks::RegisterRewardedLoaded(std::function<void()> loaded) {
  // 0 stands for no registration.
  return Get().registerRewardedLoaded ? Get().registerRewardedLoaded(std::move(loaded)) : 0;
}

void ScreenHooks::UnregisterRewardedLoaded(int id) {
  if (Get().unregisterRewardedLoaded) Get().unregisterRewardedLoaded(id);
}

void ScreenHooks::ShowInterstitial(std::function<void()> closed) {
  if (Get().showInterstitial) {
    Get().showInterstitial(std::move(closed));
  } else if (closed) {
    // The result screen raises its next-level flag in this callback; dropping it would leave the
    // player stuck there when no interstitial hook is installed.
    closed();
  }
}

bool ScreenHooks::IsVersionChecking() { return Get().isVersionChecking && Get().isVersionChecking(); }

bool ScreenHooks::HasNewVersionOnStore() { return Get().hasNewVersionOnStore && Get().hasNewVersionOnStore(); }

void ScreenHooks::ResetVersionChecker() {
  if (Get().resetVersionChecker) Get().resetVersionChecker();
}

void ScreenHooks::UpdateCrossPromoButton(engine::GameObject* button) {
  if (Get().updateCrossPromoButton) Get().updateCrossPromoButton(button);
}

bool ScreenHooks::IsSocialLoggedIn() { return Get().isSocialLoggedIn && Get().isSocialLoggedIn(); }

void ScreenHooks::SocialLogin() {
  if (Get().socialLogin) Get().socialLogin();
}

void ScreenHooks::SocialLogout() {
  if (Get().socialLogout) Get().socialLogout();
}

void ScreenHooks::OpenSocialFriends() {
  if (Get().openSocialFriends) Get().openSocialFriends();
}

void ScreenHooks::OpenSocialInbox() {
  if (Get().openSocialInbox) Get().openSocialInbox();
}
