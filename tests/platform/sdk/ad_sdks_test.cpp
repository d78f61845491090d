// The two ad SDK stand-ins: loads answer after their delay with the scripted
// or drawn outcome, events wait for the next tick, full-screen ads count
// down to their close button and reward, audio units come and go.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdk/sdk.h"

using namespace platform::sdk;

namespace {

// Turns every ad callback into one line of text, in order of arrival, so a test can check both
// what happened and in which order with a single comparison. The hooks capture this, so a recorder
// has to outlive any tick that may still call them.
struct Recorder {
  std::vector<std::string> events;
  AdFormatEvents Hooks() {
    AdFormatEvents e;
    e.loaded = [this](const std::string& u, const AdInfo&) { events.push_back("loaded " + u); };
    e.loadFailed = [this](const std::string& u, const AdErrorInfo& err) {
      events.push_back("failed " + u + " " + AdErrorCodeName(err.code));
    };
    e.displayed = [this](const std::string& u, const AdInfo&) { events.push_back("displayed " + u); };
    e.displayFailed = [this](const std::string& u, const AdErrorInfo& err, const AdInfo&) {
      events.push_back("displayFailed " + u + " " + AdErrorCodeName(err.code));
    };
    e.hidden = [this](const std::string& u, const AdInfo&) { events.push_back("hidden " + u); };
    e.clicked = [this](const std::string& u, const AdInfo&) { events.push_back("clicked " + u); };
    e.revenuePaid = [this](const std::string& u, const AdInfo& info) {
      // An impression without revenue gets a suffix, so it fails a comparison with the plain "paid
      // i" the tests expect.
      events.push_back("paid " + u + (info.revenue > 0 ? "" : " nothing"));
    };
    e.rewardReceived = [this](const std::string& u, const AdReward&, const AdInfo&) { events.push_back("reward " + u); };
    return e;
  }
};

class AdMediationStandIn : public ::testing::Test {
 protected:
  // AdMediation is static and shared by the whole process, so leftovers of an earlier test are
  // cleared before the settings and hooks go in.
  AdMediationStandIn() {
    AdMediation::Reset();
    // With a fill rate of 1, loads that are not scripted succeed after 2 seconds, which is why the
    // tests below advance 2.1 before showing an ad.
    AdMediation::Configure({.initSeconds = 0.5, .loadSeconds = 2, .fillRate = 1, .timeoutSeconds = 10,
                            .closeAfterSeconds = 5, .rewardedSeconds = 15});
    for (AdFormat f : {AdFormat::BANNER, AdFormat::INTERSTITIAL, AdFormat::REWARDED}) AdMediation::SetEvents(f, rec.Hooks());
  }
  // This body runs before rec is destroyed, which matters because the installed hooks point at it.
  ~AdMediationStandIn() override { AdMediation::Reset(); }
  void Advance(double seconds, double step = 0.1) {
    // The small margin absorbs rounding. Ten steps of 0.1 add up to slightly less than 1, so
    // without it Advance(1) would tick an eleventh time. A length that is no multiple of the step
    // is rounded up: 0.25 gives three ticks.
    for (double t = 0; t < seconds - 1e-9; t += step) AdMediation::Tick(step);
  }
  Recorder rec;
};

}  // namespace

TEST_F(AdMediationStandIn, LoadOutcomesArriveAfterTheirDelayAndNeverInsideTheCall) {
  struct Case {
    LoadOutcome outcome;
    double answersAfter;
    const char* event;
  };
  for (const Case& c : {Case{LoadOutcome::FILL, 2, "loaded i"}, Case{LoadOutcome::NO_FILL, 2, "failed i NO_FILL"},
                        Case{LoadOutcome::TIMEOUT, 10, "failed i NETWORK_TIMEOUT"},
                        Case{LoadOutcome::ERROR, 2, "failed i AD_LOAD_FAILED"}}) {
    SCOPED_TRACE(c.event);
    AdMediation::Reset();
    AdMediation::SetEvents(AdFormat::INTERSTITIAL, rec.Hooks());
    rec.events.clear();
    AdMediation::ScriptLoads(AdFormat::INTERSTITIAL, {c.outcome});
    AdMediation::LoadInterstitial("i");
    EXPECT_TRUE(rec.events.empty()) << "an answer inside the call that asked";
    // Stops 0.2 short of the answer and then goes 0.1 past it: a fill is silent at 1.8 and there
    // at 2.1, a timeout is silent at 9.8 and there at 10.1.
    Advance(c.answersAfter - 0.2);
    EXPECT_TRUE(rec.events.empty()) << "answered early";
    Advance(0.3);
    EXPECT_EQ(rec.events, std::vector<std::string>{c.event});
    EXPECT_EQ(AdMediation::IsInterstitialReady("i"), c.outcome == LoadOutcome::FILL);
  }
}

TEST_F(AdMediationStandIn, TheFillRateDecidesWhenNothingIsScripted) {
  // The two extreme rates make the draw certain, so the counts can be exact: none or all 20.
  for (double rate : {0.0, 1.0}) {
    AdMediation::Reset();
    AdMediation::Configure({.loadSeconds = 0.1, .fillRate = rate});
    AdMediation::SetEvents(AdFormat::REWARDED, rec.Hooks());
    rec.events.clear();
    int filled = 0;
    for (int i = 0; i < 20; ++i) {
      AdMediation::LoadRewardedAd("r");
      Advance(0.2);
      if (AdMediation::IsRewardedAdReady("r")) {
        ++filled;
        // The ad has to be used up before the next load, or the next round's ready check could see
        // this one and count it twice.
        AdMediation::ShowRewardedAd("r");
        Advance(15.1);
        ASSERT_TRUE(AdMediation::Close());
        Advance(0.1);
      }
    }
    EXPECT_EQ(filled, rate == 0 ? 0 : 20) << "fill rate " << rate;
  }
}

TEST_F(AdMediationStandIn, AnInterstitialClosesOnlyOnceItsCloseButtonIsUp) {
  AdMediation::LoadInterstitial("i");
  Advance(2.1);
  AdMediation::ShowInterstitial("i");
  ASSERT_TRUE(AdMediation::Showing().has_value());
  // No tick has passed since the show, so the full 5 seconds are still left.
  EXPECT_EQ(AdMediation::Showing()->SecondsLeft(), 5);
  Advance(0.1);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded i", "displayed i", "paid i"}));
  // The ad has now run 4.8 of its 5 seconds, so Close has to refuse; the next 0.3 take it to 5.1.
  Advance(4.7);
  EXPECT_FALSE(AdMediation::Close()) << "closed before the button appeared";
  Advance(0.3);
  EXPECT_TRUE(AdMediation::Showing()->CanClose());
  EXPECT_TRUE(AdMediation::Close());
  EXPECT_FALSE(AdMediation::Showing().has_value());
  // Closing frees the screen at once, but the hidden event waits for the next tick.
  Advance(0.1);
  EXPECT_EQ(rec.events.back(), "hidden i");
  EXPECT_FALSE(AdMediation::IsInterstitialReady("i")) << "a shown ad is used up";
}

TEST_F(AdMediationStandIn, ARewardedAdRewardsOnlyWhenWatchedToTheEnd) {
  struct Case {
    double watched;
    bool rewarded;
  };
  // All three times lie past the 5 seconds after which closing is allowed, so Close succeeds in
  // each case and only the 15 second mark decides the reward: 14.8 misses it, 15.1 earns it.
  for (const Case& c : {Case{6, false}, Case{14.8, false}, Case{15.1, true}}) {
    SCOPED_TRACE("watched " + std::to_string(c.watched));
    rec.events.clear();
    AdMediation::LoadRewardedAd("r");
    Advance(2.1);
    AdMediation::ShowRewardedAd("r");
    Advance(c.watched);
    ASSERT_TRUE(AdMediation::Close());
    Advance(0.1);
    bool reward = std::find(rec.events.begin(), rec.events.end(), "reward r") != rec.events.end();
    EXPECT_EQ(reward, c.rewarded);
    // Hidden comes last even when a reward was earned, so a listener knows the outcome by the time
    // the ad is gone.
    EXPECT_EQ(rec.events.back(), "hidden r");
  }
}

TEST_F(AdMediationStandIn, ShowingWithoutAnAdOrOverAnotherFailsToDisplay) {
  AdMediation::ShowInterstitial("i");
  Advance(0.1);
  EXPECT_EQ(rec.events, std::vector<std::string>{"displayFailed i FULLSCREEN_AD_NOT_READY"});
  AdMediation::LoadInterstitial("i");
  AdMediation::LoadRewardedAd("r");
  Advance(2.1);
  AdMediation::ShowInterstitial("i");
  // The interstitial already has the screen, so this show is refused although the rewarded ad is
  // loaded.
  AdMediation::ShowRewardedAd("r");
  Advance(0.1);
  EXPECT_EQ(rec.events.back(), "displayFailed r FULLSCREEN_AD_ALREADY_SHOWING");
  EXPECT_TRUE(AdMediation::IsRewardedAdReady("r")) << "the refused ad stays loaded";
}

TEST_F(AdMediationStandIn, TheBannerPaysOnceItIsOnScreenAndKeepsItsColour) {
  // Creating the banner also starts its load; no separate load call is needed, and the colour is
  // set while that load is still pending.
  AdMediation::CreateBanner("b");
  AdMediation::SetBannerBackgroundColor("b", 0xE1E1E100u);
  Advance(2.1);
  EXPECT_EQ(rec.events, std::vector<std::string>{"loaded b"});
  EXPECT_FALSE(AdMediation::Banner().visible);
  AdMediation::ShowBanner("b");
  // Showing, hiding and showing again without a tick between them must not count as a second
  // impression.
  AdMediation::HideBanner("b");
  AdMediation::ShowBanner("b");
  Advance(0.1);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded b", "paid b"})) << "one impression per loaded banner";
  EXPECT_TRUE(AdMediation::Banner().visible);
  EXPECT_EQ(AdMediation::Banner().backgroundRgba, 0xE1E1E100u);
}

TEST_F(AdMediationStandIn, InitialisesAfterItsDelayOnce) {
  int calls = 0;
  AdMediation::SetInitializedHandler([&calls] { ++calls; });
  AdMediation::SetSdkKey("key");
  AdMediation::Initialize();
  // A repeated call while the first is still pending must not lead to a second callback.
  AdMediation::Initialize();
  EXPECT_FALSE(AdMediation::IsInitialized());
  Advance(0.6);
  EXPECT_TRUE(AdMediation::IsInitialized());
  EXPECT_EQ(calls, 1);
}

// ---- Audio ads ----------------------------------------------------------------------

TEST(AudioAdsStandIn, AUnitBecomesAvailablePlaysAndRewardsAtItsEnd) {
  // There is no fixture here, so the test clears the static state itself, now and again at the
  // end, when the handlers still refer to the local events list.
  AudioAds::Reset();
  AudioAds::Configure({.initSeconds = 0.5, .availableAfterSeconds = 3, .adSeconds = 4, .fill = true});
  std::vector<std::string> events;
  AudioAds::SetInitializationFinishedHandler([&events] { events.push_back("init"); });
  AudioAds::Initialize("");
  // A full second is twice the start delay, so a start would have shown by now.
  AudioAds::Tick(1);
  EXPECT_FALSE(AudioAds::IsInitialized()) << "an empty key starts nothing";
  AudioAds::Initialize("key");
  AudioAds::Tick(0.6);
  ASSERT_TRUE(AudioAds::IsInitialized());
  int unit = AudioAds::CreateUnit(AudioAdType::REWARDED_AUDIO_LOGO_AD);
  AudioAds::SetReward(unit, "EndLevel", 100);
  AudioAdUnitEvents handlers;
  handlers.availabilityChanged = [&events](bool a) { events.push_back(a ? "available" : "gone"); };
  handlers.shown = [&events] { events.push_back("shown"); };
  handlers.closed = [&events] { events.push_back("closed"); };
  handlers.reward = [&events](float amount) { events.push_back("reward " + std::to_string(int(amount))); };
  AudioAds::SetEvents(unit, handlers);
  // Availability is due 3 seconds after the unit was made: 2.9 is too early, 3.1 is enough.
  AudioAds::Tick(2.9);
  EXPECT_FALSE(AudioAds::IsAdAvailable(unit));
  AudioAds::Tick(0.2);
  EXPECT_TRUE(AudioAds::IsAdAvailable(unit));
  AudioAds::ShowAd(unit);
  // 41 ticks of 0.1 make 4.1 seconds, just past the 4 second ad. The unit becomes unavailable
  // before it reports being shown, and the reward precedes the close.
  for (int i = 0; i < 41; ++i) AudioAds::Tick(0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"init", "available", "gone", "shown", "reward 100", "closed"}));
  AudioAds::Reset();
}

TEST(AudioAdsStandIn, WithoutFillNoUnitEverHasAnAd) {
  AudioAds::Reset();
  AudioAds::Configure({.initSeconds = 0, .availableAfterSeconds = 1, .adSeconds = 4, .fill = false});
  AudioAds::Initialize("key");
  AudioAds::Tick(0.1);
  int unit = AudioAds::CreateUnit(AudioAdType::AUDIO_LOGO_AD);
  // Ten seconds is ten times the delay after which a filled unit would have become available.
  for (int i = 0; i < 100; ++i) AudioAds::Tick(0.1);
  EXPECT_FALSE(AudioAds::IsAdAvailable(unit));
  AudioAds::Reset();
}
