// What the screens get from the ads: the skip button's rewarded ad really
// plays before the level is skipped, "no ad" is said when none is loaded,
// and the result screen's interstitial closes through the mediation.

#include "src/ui/screens/screens.h"
#include "tests/src/services/ads/ads_test_env.h"

class AdScreenHooks : public AdsTest {};

TEST_F(AdScreenHooks, TheSkipWatchesARewardedAdOrSaysThereIsNone) {
  struct Case {
    const char* what;
    bool filled;
    bool watchToEnd;
    int skipped;
    const char* line;
  };
  for (const Case& c : {Case{"watched", true, true, 1, "RewardedVideoAdRewarded : r"},
                        Case{"closed early", true, false, 0, "not watched to the end: the level is not skipped"},
                        Case{"none loaded", false, false, 0, "Toast: No ad is available right now"}}) {
    SCOPED_TRACE(c.what);
    AdsRig rig({.initialize = false});
    if (!c.filled) AdMediation::ScriptLoads(AdFormat::REWARDED, std::vector<LoadOutcome>(10, LoadOutcome::NO_FILL));
    rig.Initialize();
    rig.Advance(3);
    platform::log::Capture log;
    EXPECT_EQ(ScreenHooks::IsRewardedAdReady(), c.filled);
    int skipped = 0;
    ScreenHooks::ShowRewardedAd([&skipped] { ++skipped; });
    EXPECT_EQ(skipped, 0) << "nothing is skipped before the ad has run";
    if (c.filled) {
      ASSERT_TRUE(rig.CloseShownAd(c.watchToEnd));
      rig.Advance(3.5);
    }
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_TRUE(log.Contains(c.line)) << c.line;
  }
}

TEST_F(AdScreenHooks, TheResultScreensInterstitialClosesOnceItIsClosed) {
  AdsRig rig;
  int closed = 0;
  ScreenHooks::ShowInterstitial([&closed] { ++closed; });
  EXPECT_EQ(closed, 1) << "within the first interval: at once";
  rig.Advance(95);
  ScreenHooks::ShowInterstitial([&closed] { ++closed; });
  EXPECT_TRUE(AdMediation::Showing().has_value());
  EXPECT_EQ(closed, 1);
  ASSERT_TRUE(rig.CloseShownAd());
  EXPECT_EQ(closed, 2);
}
