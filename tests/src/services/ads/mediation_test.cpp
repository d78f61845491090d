// MaxMediation's rules, driven through the stand-in SDK: retry delays, the
// interstitial interval, a rewarded video cancelling the next interstitial,
// the banner's hold-back, the rewarded grace period, the ads-off switch and
// pause handling.

#include "tests/src/services/ads/ads_test_env.h"

namespace {

// Runs the mediation in simulated time: a test steps the world frame by frame, then reads what is
// on screen, which callbacks ran and when. Retry settings come from this helper as short delay,
// long wait and number of tries. A rig normally initialises itself and spends 0.6 s on it, which
// tests counting from set-up subtract. Tests that script load outcomes build the rig with
// initialize off and call Initialize afterwards, so the script is in place before the first load.
Plimsa::AdsFrequencyDef Frequency(int retry, int waiting, int tries) {
  Plimsa::AdsFrequencyDef f;
  f.RetryTime = retry;
  f.WaitingTime = waiting;
  f.NumOfRetry = tries;
  return f;
}

}  // namespace

class Mediation : public AdsTest {};

TEST_F(Mediation, RetryDelaysFollowTheRunOfFailures) {
  struct Case {
    const char* format;
    std::vector<float> expected;
  };
  // With three tries, the full-screen formats wait 2 s three times and then 30 s, while the banner
  // takes its long wait on the third failure. The lists run past the first long wait to show that
  // the count starts over.
  for (const Case& c : {Case{"banner", {2, 2, 30, 2, 2, 30, 2}},
                        Case{"interstitial", {2, 2, 2, 30, 2, 2, 2, 30}},
                        Case{"rewarded", {2, 2, 2, 30, 2, 2, 2, 30}}}) {
    SCOPED_TRACE(c.format);
    // A new rig for each format starts the failure count from zero, and without initialisation no
    // real load can advance it.
    AdsRig rig({.frequency = Frequency(2, 30, 3), .initialize = false});
    std::vector<float> delays;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      std::string f = c.format;
      delays.push_back(f == "banner"         ? rig.mediation->NextBannerRetryDelay()
                       : f == "interstitial" ? rig.mediation->NextInterstitialRetryDelay()
                                             : rig.mediation->NextRewardedRetryDelay());
    }
    EXPECT_EQ(delays, c.expected);
  }
}

TEST_F(Mediation, FailedLoadsAreAskedAgainAfterTheRetryDelay) {
  // Through the SDK: every interstitial load fails; each answer takes the
  // load time (1 s), then the rule's delay passes before the next request.
  AdsRig rig({.frequency = Frequency(2, 30, 3), .initialize = false});
  // Six failures at roughly 1.5, 4.5, 7.5, 10.5, 41.5 and 44.5 s fit in the 60 s loop and give the
  // four gaps compared below.
  AdMediation::ScriptLoads(AdFormat::INTERSTITIAL, std::vector<LoadOutcome>(6, LoadOutcome::NO_FILL));
  AdMediation::ScriptLoads(AdFormat::REWARDED, std::vector<LoadOutcome>(10, LoadOutcome::TIMEOUT));
  platform::log::Capture log;
  rig.Initialize();
  std::vector<double> failures;
  int seen = 0;
  for (double t = 0; t < 60; t += FRAME) {
    rig.world.Step(FRAME);
    // The count is read after each frame, so a failure's time is known to within 0.02 s.
    int now = log.Count("[Max Mediation Interstitial]Failed to loaded with error code: NO_FILL");
    if (now > seen) failures.push_back(rig.Now());
    seen = now;
  }
  ASSERT_GE(failures.size(), 5u);
  std::vector<int> gaps;
  // Adding 0.5 before the cast rounds to whole seconds, so a few extra frames do not matter: 3.04
  // becomes 3. The long gap is 30 s of waiting plus 1 s of loading, 31.
  for (std::size_t i = 1; i < failures.size(); ++i) gaps.push_back(static_cast<int>(failures[i] - failures[i - 1] + 0.5));
  EXPECT_EQ(std::vector<int>(gaps.begin(), gaps.begin() + 4), (std::vector<int>{3, 3, 3, 31}));
  EXPECT_TRUE(log.Contains("[Max Mediation RV]Failed to loaded with error code: NETWORK_TIMEOUT"));
}

TEST_F(Mediation, InterstitialsKeepTheirIntervalFromSetUpAndFromTheLastClose) {
  struct Case {
    double firstRequestAt;  // seconds after set-up
    bool firstShown;
  };
  for (const Case& c : {Case{10, false}, Case{89, false}, Case{91, true}}) {
    SCOPED_TRACE("request at " + std::to_string(c.firstRequestAt));
    AdsRig rig;
    // The rig has already used 0.6 s, so the request falls 10, 89 or 91 s after the start, on
    // either side of the 90 s interval.
    rig.Advance(c.firstRequestAt - 0.6);
    int closed = 0;
    rig.mediation->ShowInterstitial([&closed] { ++closed; });
    EXPECT_EQ(AdMediation::Showing().has_value(), c.firstShown);
    EXPECT_EQ(closed, c.firstShown ? 0 : 1) << "without an ad the callback runs at once";
    if (!c.firstShown) continue;
    ASSERT_TRUE(rig.CloseShownAd());
    EXPECT_EQ(closed, 1);
    // The next one counts from the close.
    rig.Advance(80);
    rig.mediation->ShowInterstitial([&closed] { ++closed; });
    EXPECT_FALSE(AdMediation::Showing().has_value()) << "80 s after the close";
    EXPECT_EQ(closed, 2);
    // The refused request must not restart the interval: 80 + 11 = 91 s since the close is enough,
    // although only 11 s have passed since that request.
    rig.Advance(11);
    rig.mediation->ShowInterstitial([&closed] { ++closed; });
    EXPECT_TRUE(AdMediation::Showing().has_value()) << "91 s after the close";
    // This ad is still on screen, so its callback has not run and the count stays at 2.
    EXPECT_EQ(closed, 2);
  }
}

TEST_F(Mediation, ARequestWhileOneIsOnScreenIsDropped) {
  AdsRig rig;
  rig.Advance(91);
  int first = 0, second = 0;
  rig.mediation->ShowInterstitial([&first] { ++first; });
  rig.mediation->ShowInterstitial([&second] { ++second; });
  ASSERT_TRUE(rig.CloseShownAd());
  EXPECT_EQ(first, 1);
  // Unlike a request refused by the interval, whose callback runs at once, one made during a
  // showing ad gets no callback at all.
  EXPECT_EQ(second, 0);
}

TEST_F(Mediation, ARewardedVideoCancelsOnlyTheNextInterstitial) {
  AdsRig rig;
  rig.Advance(5);
  bool result = false;
  rig.mediation->ShowRewardedVideo([&result](bool ok) { result = ok; }, nullptr);
  ASSERT_TRUE(rig.CloseShownAd(true));
  // Puts both requests beyond the interval, so the first can be refused only because of the video.
  // That refusal uses up the cancellation, and the second is shown.
  rig.Advance(100);
  struct Step {
    const char* what;
    bool shown;
  };
  for (const Step& s : {Step{"first request after the video", false}, Step{"the one after it", true}}) {
    SCOPED_TRACE(s.what);
    int closed = 0;
    rig.mediation->ShowInterstitial([&closed] { ++closed; });
    EXPECT_EQ(AdMediation::Showing().has_value(), s.shown);
    if (s.shown) {
      ASSERT_TRUE(rig.CloseShownAd());
    }
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(Mediation, TheBannerIsHeldBackAfterSetUp) {
  struct Case {
    const char* what;
    double requestAt;  // seconds after set-up
    bool hideWhilePending;
    bool requestTwice;
  };
  // The hold-back runs from set-up, not from the latest request. In the second case the repeat
  // comes 2 s after set-up; counting 5 s from there would show the banner at 7 s, over the 6.1 s
  // limit.
  for (const Case& c : {Case{"asked at 1 s", 1, false, false}, Case{"asked twice", 1.5, false, true},
                        Case{"hidden while held back", 2, true, false}}) {
    SCOPED_TRACE(c.what);
    AdsRig rig({.loadSeconds = 0.5});
    // The SDK reports its initialisation (and the banner is set up) 0.5 s after the start.
    double setUp = rig.Now() - 0.6 + 0.5;
    rig.Advance(c.requestAt - 0.6);
    rig.mediation->ShowBanner();
    if (c.requestTwice) {
      rig.Advance(1);
      rig.mediation->ShowBanner();
    }
    // Hiding during the hold-back does not withdraw the pending show: this case too expects the
    // banner to become visible.
    if (c.hideWhilePending) rig.mediation->HideBanner();
    ASSERT_TRUE(rig.AdvanceUntil([] { return AdMediation::Banner().visible; }, 10));
    double shownAfter = rig.Now() - setUp;
    EXPECT_GE(shownAfter, 5.0) << "shown during the hold-back";
    EXPECT_LT(shownAfter, 6.1) << "held back too long";
  }
}

TEST_F(Mediation, ABannerThatLoadsWhileUnwantedStaysHidden) {
  AdsRig rig;
  rig.Advance(10);
  // Loading and showing are separate: the banner is ready here, but nobody has asked for it yet.
  EXPECT_TRUE(rig.mediation->isBannerLoaded);
  EXPECT_FALSE(AdMediation::Banner().visible);
  rig.mediation->ShowBanner();
  rig.Advance(0.1);
  EXPECT_TRUE(AdMediation::Banner().visible) << "past the hold-back it shows at once";
  rig.mediation->HideBanner();
  EXPECT_FALSE(AdMediation::Banner().visible);
}

TEST_F(Mediation, RewardedResultsFollowTheRewardAndTheGracePeriod) {
  struct Case {
    const char* what;
    bool watchToEnd;
    bool success;
    double resultAfterClose;  // seconds, about
  };
  // A video can be closed after 5 s but earns its reward at 15 s. Closing early therefore leaves
  // the result open for a 3 s grace period before failure is reported; an earned reward is
  // answered right at the close.
  for (const Case& c : {Case{"watched to the end", true, true, 0}, Case{"closed early", false, false, 3}}) {
    SCOPED_TRACE(c.what);
    AdsRig rig;
    rig.Advance(2);
    ASSERT_TRUE(rig.mediation->IsRewardedVideoReady());
    std::vector<std::string> calls;
    double closedAt = 0, resultAt = 0;
    rig.mediation->ShowRewardedVideo(
        [&](bool ok) {
          calls.push_back(ok ? "success" : "failure");
          resultAt = rig.Now();
        },
        [&] {
          calls.push_back("closed");
          closedAt = rig.Now();
        });
    ASSERT_TRUE(rig.CloseShownAd(c.watchToEnd));
    // Outlasts the 3 s grace period, so the late failure is also recorded.
    rig.Advance(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"closed", c.success ? "success" : "failure"}));
    EXPECT_NEAR(resultAt - closedAt, c.resultAfterClose, 0.1);
  }
}

TEST_F(Mediation, ARewardedRequestWithoutAVideoOnlyCallsTheClosedCallback) {
  AdsRig rig({.initialize = false});
  int rewarded = 0, closed = 0;
  rig.mediation->ShowRewardedVideo([&](bool) { ++rewarded; }, [&] { ++closed; });
  // Longer than the grace period, so a delayed failure result would be counted too.
  rig.Advance(5);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(rewarded, 0);
  EXPECT_FALSE(AdMediation::Showing().has_value());
}

TEST_F(Mediation, ARewardedReloadDueDuringAPauseWaitsForTheReturnAndThreeSeconds) {
  Plimsa::AdsFrequencyDef frequency = Frequency(2, 30, 3);
  AdsRig rig({.frequency = frequency, .initialize = false});
  AdMediation::ScriptLoads(AdFormat::REWARDED, {LoadOutcome::NO_FILL, LoadOutcome::NO_FILL});
  rig.Initialize();
  // First load fails at about 1.5 s; the delayed reload of the set-up (5 s)
  // and the retry (2 s) are both due while the app is in the background.
  rig.Advance(1.5);
  rig.mediation->OnApplicationPause(true);
  // Time enough for both remaining loads and their 2 s delays, so a video that is still not ready
  // shows that reloading stopped during the pause.
  rig.Advance(10);
  EXPECT_FALSE(rig.mediation->IsRewardedVideoReady());
  rig.mediation->OnApplicationPause(false);
  double back = rig.Now();
  ASSERT_TRUE(rig.AdvanceUntil([&] { return rig.mediation->IsRewardedVideoReady(); }, 20));
  // One reload fails (no fill), the next fills: 3 s after the return, then the load time.
  EXPECT_GE(rig.Now() - back, 3.0 + 1.0 - 0.05);
}

TEST_F(Mediation, TurningAdsOffHidesTheBannerAndAnswersInterstitialsAtOnce) {
  AdsRig rig;
  rig.Advance(10);
  rig.mediation->ShowBanner();
  rig.Advance(0.1);
  ASSERT_TRUE(AdMediation::Banner().visible);
  rig.mediation->TurnOffAds();
  EXPECT_FALSE(AdMediation::Banner().visible);
  rig.mediation->ShowBanner();
  // Also passes the interstitial interval, so the immediate answer below comes from the switch and
  // not from a request made too early.
  rig.Advance(100);
  EXPECT_FALSE(AdMediation::Banner().visible);
  int closed = 0;
  rig.mediation->ShowInterstitial([&closed] { ++closed; });
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(AdMediation::Showing().has_value());
  EXPECT_TRUE(rig.mediation->IsRewardedVideoReady()) << "rewarded videos are not affected";
}

TEST_F(Mediation, PauseHidesAWantedBannerAndResumeBringsItBack) {
  AdsRig rig;
  rig.Advance(10);
  rig.mediation->ShowBanner();
  rig.Advance(0.1);
  rig.mediation->OnApplicationPause(true);
  EXPECT_FALSE(AdMediation::Banner().visible);
  // The wish for a banner is kept apart from its visibility, so the resume can restore it without
  // a new ShowBanner.
  EXPECT_TRUE(rig.mediation->shouldShowBanner);
  rig.mediation->OnApplicationPause(false);
  EXPECT_TRUE(AdMediation::Banner().visible);
}

TEST_F(Mediation, RequestsBeforeInitialisationAreAnsweredAtOnce) {
  AdsRig rig({.initialize = false});
  int closed = 0;
  rig.mediation->ShowInterstitial([&closed] { ++closed; });
  // The callback must run even though no ad can show, or a caller that continues from it would
  // wait forever.
  EXPECT_EQ(closed, 1);
}

TEST_F(Mediation, ZeroRetrySettingsAreReplacedAndAMissingRecordIsIgnored) {
  AdsRig rig({.initialize = false});
  Plimsa::AdsFrequencyDef zero = Frequency(0, 0, 0);
  // A non-zero value beside the zeros shows that the rest of the record is still taken over when
  // the retry fields get their replacements.
  zero.Interstitial = 40;
  rig.mediation->SetAdsFrequency(&zero);
  EXPECT_EQ(rig.mediation->AdsFrequency.NumOfRetry, 3);
  EXPECT_EQ(rig.mediation->AdsFrequency.WaitingTime, 2);
  EXPECT_EQ(rig.mediation->AdsFrequency.RetryTime, 2);
  EXPECT_EQ(rig.mediation->AdsFrequency.Interstitial, 40);
  rig.mediation->SetAdsFrequency(nullptr);
  // A null record leaves the earlier settings in place, so 40 survives.
  EXPECT_EQ(rig.mediation->AdsFrequency.Interstitial, 40);
}

TEST_F(Mediation, TheStoredRevenueTotalIgnoresTinyAdditions) {
  struct Case {
    float add;
    float total;
  };
  float expected = 0;
  // The cases share one running total. 0.00001 is ignored and 0.000011 is added, which puts the
  // threshold between them; zero and negative amounts change nothing. Near 0.5 the float
  // comparison tolerates well under a millionth, so losing the last addition would be noticed.
  for (const Case& c : {Case{0.00001f, 0}, Case{0.0f, 0}, Case{-1.0f, 0}, Case{0.5f, 0.5f}, Case{0.000011f, 0.500011f}}) {
    MaxMediation::AddMaxLTV(c.add);
    expected = c.total;
    EXPECT_FLOAT_EQ(MaxMediation::GetMaxLTV(), expected) << "after adding " << c.add;
  }
}
