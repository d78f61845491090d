// AdsManager and PlayOnManager: the fallback from rewarded video to rewarded
// audio, the combined availability flag, and the audio logo ad after
// interstitials.

#include "tests/src/services/ads/ads_test_env.h"

class RewardedFacade : public AdsTest {};

TEST_F(RewardedFacade, PrefersTheVideoThenTheAudioAdElseFails) {
  struct Case {
    const char* what;
    bool video, audio;
    const char* shown;  // "video", "audio" or "nothing"
    std::vector<std::string> calls;
  };
  for (const Case& c : {Case{"both", true, true, "video", {"success"}},
                        Case{"audio only", false, true, "audio", {"success"}},
                        Case{"neither", false, false, "nothing", {"failure"}}}) {
    SCOPED_TRACE(c.what);
    AdsRig rig({.initialize = false, .audio = true});
    if (!c.video) AdMediation::ScriptLoads(AdFormat::REWARDED, std::vector<LoadOutcome>(20, LoadOutcome::NO_FILL));
    if (!c.audio) AudioAds::Configure({.initSeconds = 0.5, .availableAfterSeconds = 3, .adSeconds = 4, .fill = false});
    rig.Initialize();
    rig.playOn->Initialize();
    rig.Advance(5);
    ASSERT_EQ(rig.mediation->IsRewardedVideoReady(), c.video);
    ASSERT_EQ(rig.playOn->IsAudioAdAvailable(), c.audio);
    AdsManager* manager = AdsManager::Instance();
    std::vector<std::string> calls;
    manager->ShowRewardedAd([&calls] { calls.push_back("success"); }, [&calls] { calls.push_back("failure"); });
    std::string shown = AdMediation::Showing() ? "video"
                        : rig.playOn->IsRewardedAudioShowing() ? "audio" : "nothing";
    EXPECT_EQ(shown, c.shown);
    if (shown == "video") {
      EXPECT_TRUE(calls.empty()) << "a video's result waits for the reward";
      ASSERT_TRUE(rig.CloseShownAd(true));
      rig.Advance(0.5);
    } else if (shown == "audio") {
      EXPECT_EQ(calls, c.calls) << "an audio ad counts as success at once";
      // Even when the player closes the audio ad, nothing more is called.
      AudioAds::CloseAd(rig.playOn->RewardedAudioUnit());
      rig.Advance(3);
    }
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(RewardedFacade, AudioAdsAreNeverOfferedWhenSwitchedOff) {
  AdsRig rig({.initialize = false, .audio = true});
  AdMediation::ScriptLoads(AdFormat::REWARDED, std::vector<LoadOutcome>(20, LoadOutcome::NO_FILL));
  rig.Initialize();
  rig.playOn->enableRewardedAudioAds = false;
  rig.playOn->Initialize();
  rig.Advance(5);
  EXPECT_TRUE(AudioAds::IsAdAvailable(rig.playOn->RewardedAudioUnit())) << "the SDK has one";
  EXPECT_FALSE(rig.playOn->IsAudioAdAvailable());
  EXPECT_FALSE(AdsManager::Instance()->IsRewardedAdReady());
}

TEST_F(RewardedFacade, ListenersHearOnlyRealChangesOfTheCombinedFlag) {
  AdsRig rig({.loadSeconds = 2, .initialize = false, .audio = true});
  AdsManager* manager = AdsManager::Instance();
  rig.Advance(FRAME * 2);  // its start step registers it with both sources
  std::vector<bool> heard;
  manager->RegisterVideoAdStatusCallback([&heard, manager] { heard.push_back(manager->HasVideoAds()); });
  rig.Initialize();
  rig.playOn->Initialize();
  struct Step {
    const char* what;
    double advance;
    std::vector<bool> heard;
  };
  // Video loads at about 2.5 s; the audio units become available at about
  // 3.5 s, which does not change the combined flag.
  for (const Step& s : {Step{"before any ad", 1.5, {}}, Step{"the video loaded", 1.5, {true}},
                        Step{"audio came too", 3, {true}}}) {
    SCOPED_TRACE(s.what);
    rig.Advance(s.advance);
    EXPECT_EQ(heard, s.heard);
  }
  ASSERT_TRUE(AudioAds::IsAdAvailable(rig.playOn->RewardedAudioUnit()));
  // Showing the video takes it away, but the audio ad keeps the flag up.
  rig.mediation->ShowRewardedVideo(nullptr, nullptr);
  manager->UpdateVideoAdStatus();
  EXPECT_EQ(heard, std::vector<bool>{true});
  // The rewarded audio ad plays: the audio logo unit still has one.
  rig.playOn->ShowRewardedAudioAd(nullptr, nullptr);
  rig.Advance(0.1);
  EXPECT_EQ(heard, std::vector<bool>{true});
  // Now no ad of either kind is left: the flag falls, once.
  AudioAds::ShowAd(rig.playOn->AudioLogoUnit());
  rig.Advance(0.1);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(RewardedFacade, TheAudioLogoAdFollowsInterstitialsAtMostOncePerInterval) {
  Plimsa::AdsFrequencyDef frequency;
  frequency.Interstitial = 5;  // interstitials may come often; the audio ad keeps its own pace
  AdsRig rig({.frequency = frequency, .audio = true});
  rig.playOn->Initialize();
  double started = rig.Now();
  std::vector<int> playedAt;  // whole seconds since the audio SDK's start
  struct Step {
    double at;  // seconds since the audio SDK's start at which an interstitial closes
    bool audioAfter;
  };
  for (const Step& s : {Step{12, false}, Step{31, true}, Step{45, false}, Step{62, true}}) {
    SCOPED_TRACE("interstitial closing at " + std::to_string(s.at));
    rig.Advance(s.at - (rig.Now() - started) - 5.1);
    int closed = 0;
    rig.mediation->ShowInterstitial([&closed] { ++closed; });
    ASSERT_TRUE(AdMediation::Showing().has_value());
    ASSERT_TRUE(rig.CloseShownAd());
    EXPECT_EQ(closed, 1);
    bool played = rig.AdvanceUntil(
        [&] {
          for (const auto& unit : AudioAds::Units())
            if (unit.id == rig.playOn->AudioLogoUnit() && unit.playing) return true;
          return false;
        },
        2.5);
    EXPECT_EQ(played, s.audioAfter);
    if (played) rig.Advance(4.5);  // the audio ad plays to its end
  }
}

TEST_F(RewardedFacade, MissingAppKeysLeaveTheAudioSdkUnstarted) {
  AdsRig rig({.audio = true});
  rig.playOn->IOS_APPSTORE_ID = "";
  rig.playOn->Initialize();
  rig.Advance(10);
  EXPECT_FALSE(AudioAds::IsInitialized());
  EXPECT_TRUE(AudioAds::Units().empty());
  EXPECT_FALSE(rig.playOn->IsAudioAdAvailable());
}

TEST_F(RewardedFacade, ARewardedAudioAdClosedWithoutItsRewardFailsTwoSecondsLater) {
  AdsRig rig({.audio = true});
  rig.playOn->Initialize();
  rig.Advance(5);
  std::vector<std::string> calls;
  double closedAt = 0, failedAt = 0;
  rig.playOn->ShowRewardedAudioAd([&] { calls.push_back("success"); },
                                  [&] {
                                    calls.push_back("failure");
                                    failedAt = rig.Now();
                                  });
  rig.Advance(1);
  AudioAds::CloseAd(rig.playOn->RewardedAudioUnit());
  closedAt = rig.Now();
  rig.Advance(3);
  EXPECT_EQ(calls, std::vector<std::string>{"failure"});
  EXPECT_NEAR(failedAt - closedAt, 2.0, 0.1);
  EXPECT_FALSE(rig.playOn->IsRewardedAudioShowing());
}
