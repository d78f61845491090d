#pragma once
// ScreenHooks: the calls the screens make into parts of the game built on
// top of them (ads, the version check, cross-promotion, social login). Those parts install
// their hook when they start; until then a hook is empty and the screens use
// the stand-in behaviour documented next to each hook. The ads
// (src/services/ads) install the rewarded and interstitial hooks when the
// start-up scene's mediation wakes: the skip then plays a rewarded ad to its
// end (a toast says so when none is loaded), and the result screen's next
// button waits for a due interstitial to close. Include screens.h, not this
// file.

#include <functional>

#include "engine/core/core.h"

struct ScreenHooks {
  // --- Rewarded ads (the skip button) ---------------------------------------
  // Whether a rewarded ad can be shown now. Empty: no.
  std::function<bool()> isRewardedAdReady;
  // Shows a rewarded ad and calls onSuccess when the player earned the
  // reward (never on a failure or an early close). Empty: no ad is
  // available, so onSuccess is never called.
  std::function<void(std::function<void()> onSuccess)> showRewardedAd;
  // Whether the ad mediation holds a loaded rewarded video. Empty: no.
  std::function<bool()> isRewardedVideoReady;
  // Subscribes to "a rewarded video finished loading"; returns an id for
  // unregisterRewardedLoaded. Empty: never called back.
  std::function<int(std::function<void()> loaded)> registerRewardedLoaded;
  std::function<void(int id)> unregisterRewardedLoaded;

  // --- Interstitials (the result screen's next button) ----------------------
  // Shows an interstitial when one is due and calls closed when it has been
  // closed, or at once when none was shown. Empty: closed is called at once.
  std::function<void(std::function<void()> closed)> showInterstitial;

  // --- Version check -----------------------------------------------------------
  // Whether the new-version check is still running. Empty: no.
  std::function<bool()> isVersionChecking;
  // Whether the store holds a newer build. Empty: no.
  std::function<bool()> hasNewVersionOnStore;
  std::function<void()> resetVersionChecker;

  // --- Cross-promotion ------------------------------------------------------------
  // Refreshes a cross-promotion button (the result screen's). Empty: nothing.
  std::function<void(engine::GameObject* button)> updateCrossPromoButton;

  // --- Social login, friends and gifts (the settings screen's buttons) -----------
  // Whether the player is logged in to the social network. Empty: no.
  std::function<bool()> isSocialLoggedIn;
  // The interactive login, the logout, and the friends and inbox screens.
  // Empty: nothing happens.
  std::function<void()> socialLogin;
  std::function<void()> socialLogout;
  std::function<void()> openSocialFriends;
  std::function<void()> openSocialInbox;

  // The hooks of the running game.
  static ScreenHooks& Get();

  // Each call does what its hook does, or the stand-in when it is empty.
  static bool IsRewardedAdReady();
  static void ShowRewardedAd(std::function<void()> onSuccess);
  static bool IsRewardedVideoReady();
  static int RegisterRewardedLoaded(std::function<void()> loaded);
  static void UnregisterRewardedLoaded(int id);
  static void ShowInterstitial(std::function<void()> closed);
  static bool IsVersionChecking();
  static bool HasNewVersionOnStore();
  static void ResetVersionChecker();
  static void UpdateCrossPromoButton(engine::GameObject* button);
  static bool IsSocialLoggedIn();
  static void SocialLogin();
  static void SocialLogout();
  static void OpenSocialFriends();
  static void OpenSocialInbox();
};
