// The paid-impression report and the social SDK's side of tracking.

#include "tests/src/services/tracking/tracking_test_env.h"

namespace {

// The shape of the ads module's impression record, enough to test the report.
struct Impression {
  std::string adUnitId;
  std::string adUnit;
  double revenue = 0;
  // The tests give only the first three fields, so this default also shows that a field left out
  // is still posted.
  std::string mediation = "max";
};
// The order of the names here is the order of the fields in the posted JSON, which a test below
// compares as text.
PLIMSA_JSON_RECORD(Impression, adUnitId, adUnit, revenue, mediation)

platform::sdk::AttributionEvent Entry(std::string kind, std::string name, std::string value, double revenue = 0) {
  platform::sdk::AttributionEvent event;
  event.kind = std::move(kind);
  event.name = std::move(name);
  event.value = std::move(value);
  event.revenue = revenue;
  return event;
}

}  // namespace

class TrackingImpression : public TrackingTest {};

// One report gets at most three attempts, and only a 200 ends them early as delivered. A 204 uses
// up all three like an error does, yet counts as no success.
TEST_F(TrackingImpression, IsTriedThreeTimesInARowThenDropped) {
  struct Case {
    const char* why;
    nlohmann::json fault;
    // Requests seen by the server, so an attempt whose answer was lost counts as well.
    int attempts;
    bool delivered;
  };
  // A fault without "times" strikes on every attempt. With 500 twice, attempts one and two fail
  // and the third is delivered, giving 3 and true; with 500 every time the third fails too and the
  // report is dropped.
  const std::vector<Case> cases = {
      {"answered 200", nullptr, 1, true},
      {"500 every time", {{"status", 500}}, 3, false},
      {"500 once, then 200", {{"status", 500}, {"times", 1}}, 2, true},
      {"500 twice, then 200", {{"status", 500}, {"times", 2}}, 3, true},
      {"the answer lost every time", {{"drop", true}}, 3, false},
      {"the answer lost once, then 200", {{"drop", true}, {"times", 1}}, 2, true},
      {"204 every time (neither success nor failure)", {{"status", 204}}, 3, false},
  };
  TrackingManager& manager = Manager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    server.ClearRequests();
    log.Clear();
    SetFault("endpoints", "tracking/impression", c.fault);
    manager.SendImpressionData(Impression{"unit-1", "banner", 0.0125});
    // Counts reports, not attempts: it stays at 1 through the retries and falls to 0 on delivery
    // or when the report is given up.
    EXPECT_EQ(manager.PendingImpressions(), 1);
    ASSERT_TRUE(StepUntil([&] { return manager.PendingImpressions() == 0; }));
    // Leaves time for a surplus attempt to reach the server, which the exact count below would
    // then reveal.
    StepSeconds(0.2);

    EXPECT_EQ(server.Count("/tracking/impression"), c.attempts);
    EXPECT_EQ(log.Count("[Plimsa]Sending Impression Successful"), c.delivered ? 1 : 0);
    for (const auto& t : server.Tracked("tracking/impression")) EXPECT_EQ(t.body["adUnitId"], "unit-1");
  }
  // Never stored: nothing waits for the next launch.
  world.SendApplicationPause(true);
  EXPECT_FALSE(Utils::IsSaveFileExist(TrackingManager::TRACKING_SAVE));
}

TEST_F(TrackingImpression, PostsTheRecordAsJsonInDeclarationOrderWithTheTrackingToken) {
  Manager().SendImpressionData(Impression{"unit-2", "rewarded", 0.5});
  Manager().SendImpressionData(Impression{"unit-3", "interstitial", 0.25});
  EXPECT_EQ(Manager().PendingImpressions(), 2) << "reports run side by side";
  ASSERT_TRUE(StepUntil([&] { return Manager().PendingImpressions() == 0; }));
  ASSERT_EQ(server.Requests().size(), 2u);
  std::vector<std::string> bodies = {server.Requests()[0].body, server.Requests()[1].body};
  // The two reports run at the same time and may arrive in either order; sorting puts unit-2
  // first. The revenues 0.5 and 0.25 are exact in binary, so their text is predictable.
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies[0], R"({"adUnitId":"unit-2","adUnit":"rewarded","revenue":0.5,"mediation":"max"})");
  // Reports carry plimsaToken, unlike the social endpoints, whose content entries name
  // plimsaToken_android.
  EXPECT_EQ(server.Requests()[0].tokenName, "plimsaToken");
  EXPECT_EQ(server.Requests()[0].contentType, "application/json");
}

TEST_F(TrackingImpression, ARefusedConnectionIsLoggedWithTheEndpoint) {
  // Has to live until the end of the test, so that its port goes on refusing connections during
  // all the attempts.
  testsupport::RefusingPort nobody;
  gameInfo.apiURL = Utils::EncodeBase64(nobody.Url("/"));
  TrackingManager& manager = Manager();
  manager.SendImpressionData(Impression{"unit-1", "banner", 0.01});
  ASSERT_TRUE(StepUntil([&] { return manager.PendingImpressions() == 0; }));
  // A refused connection is retried like a bad status: three attempts, one log line each.
  EXPECT_EQ(log.Count("- Send event Error: Couldn't connect to server"), 3);
  EXPECT_TRUE(log.Contains("tracking/impression)"));
}

// While offline a report is moved out of the pending count into the held one, and no attempt is
// used up. A resume tries again: with the network still away the report stays held, with the
// network back it is sent exactly once.
TEST_F(TrackingImpression, OfflineAReportIsHeldWithoutAConnectAndSentWhenTheNetworkIsBack) {
  TrackingManager& manager = Manager();
  platform::sdk::Device::SetNetworkReachable(false);
  manager.SendImpressionData(Impression{"unit-4", "banner", 0.02});
  StepSeconds(0.5);
  EXPECT_EQ(server.Count("/tracking/impression"), 0) << "offline means no network attempt";
  EXPECT_EQ(log.Count("- Send event Error"), 0);
  EXPECT_EQ(manager.PendingImpressions(), 0);
  EXPECT_EQ(manager.HeldImpressions(), 1u);
  EXPECT_TRUE(log.Contains("offline: an impression report waits for the network (tracking/impression)"));

  // Still offline at a resume: it stays held.
  world.SendApplicationPause(true);
  world.SendApplicationPause(false);
  StepSeconds(0.2);
  EXPECT_EQ(server.Count("/tracking/impression"), 0);

  platform::sdk::Device::SetNetworkReachable(true);
  world.SendApplicationPause(true);
  world.SendApplicationPause(false);
  // Pending is also 0 while the report is merely held, so waiting for that alone would end at
  // once; the second condition waits for the arrival.
  ASSERT_TRUE(StepUntil([&] { return manager.PendingImpressions() == 0 && !server.Tracked("tracking/impression").empty(); }));
  EXPECT_EQ(manager.HeldImpressions(), 0u);
  ASSERT_EQ(server.Tracked("tracking/impression").size(), 1u);
  EXPECT_EQ(server.Tracked("tracking/impression")[0].body["adUnitId"], "unit-4");
}

// A report that is lost at exit must leave one log line with its content, whether it was on its
// way or held. The expected lines stop after adUnitId, as the start of the record is enough to
// identify it.
TEST_F(TrackingImpression, AReportNotDeliveredAtExitIsNamedInTheLog) {
  struct Case {
    const char* why;
    bool offline;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"its request still waiting for the answer", false,
       R"(an impression report still in flight at exit is dropped (tracking/impression): {"adUnitId":"unit-5")"},
      {"held while offline", true,
       R"(an impression report held offline at exit is dropped (tracking/impression): {"adUnitId":"unit-5")"},
  };
  // Five seconds is far longer than the 0.1 s stepped below, so the request is certain to be open
  // when the quit comes.
  SetFault("endpoints", "tracking/impression", {{"delayMs", 5000}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    log.Clear();
    platform::sdk::Device::SetNetworkReachable(!c.offline);
    TrackingManager& manager = Manager();
    manager.SendImpressionData(Impression{"unit-5", "banner", 0.03});
    StepSeconds(0.1);
    // In flight the sum is 1 + 0, offline it is 0 + 1; either way the one report is accounted for.
    EXPECT_EQ(manager.PendingImpressions() + static_cast<int>(manager.HeldImpressions()), 1);
    manager.OnApplicationQuit();  // what quitting the game calls first
    EXPECT_EQ(log.Count("at exit is dropped"), 1);
    EXPECT_TRUE(log.Contains(c.line));
    Relaunch();
  }
}

// The counterpart of the test above: once a report has been delivered, a complete shutdown must
// not name it as lost.
TEST_F(TrackingImpression, ADeliveredReportIsNotNamedAtExit) {
  TrackingManager& manager = Manager();
  manager.SendImpressionData(Impression{"unit-6", "banner", 0.04});
  ASSERT_TRUE(StepUntil([&] { return manager.PendingImpressions() == 0; }));
  world.Shutdown();
  EXPECT_EQ(log.Count("at exit is dropped"), 0);
}

class TrackingSocial : public TrackingTest {};

TEST_F(TrackingSocial, EventsReachTheSocialLogWithAValueToSumWhenTheyHaveOne) {
  struct Case {
    const char* value;
    std::optional<double> valueToSum;
  };
  // The whole text has to be a finite number with a point as its decimal sign. "2.5x" and " 3"
  // fail on the extra character, "2,5" on the comma, and "inf" and "nan" although common parsers
  // accept them. The event is logged in every case, just without a sum.
  const std::vector<Case> cases = {
      {"2.5", 2.5}, {"7", 7.0}, {"-1", -1.0}, {"", std::nullopt}, {"abc", std::nullopt},
      {"2,5", std::nullopt}, {"2.5x", std::nullopt}, {" 3", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
  };
  TrackingManager& manager = Manager();
  manager.SendEvent("before_init", "1", "");  // the social SDK is not initialised yet
  EXPECT_TRUE(social->Events().empty());
  // The first activation initialises the social SDK; from here on events reach the recorder.
  manager.FBAppActive(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    manager.SendEvent("sound_mode", c.value, "");
    ASSERT_FALSE(social->Events().empty());
    EXPECT_EQ(social->Events().back(), (Plimsa::SDK::RecordingSocialSdk::AppEvent{"sound_mode", c.valueToSum}));
  }
  manager.SendCrossPromoEvent("clicked_cross_promo", "12", "");
  EXPECT_EQ(social->Events().back(), (Plimsa::SDK::RecordingSocialSdk::AppEvent{"clicked_cross_promo", 12.0}));
}

// Three calls give one initialisation, three activations and two callbacks, since the third call
// passes none. The callbacks are checked without stepping the world, so they have run by the time
// FBAppActive returns.
TEST_F(TrackingSocial, AppActivationInitialisesOnceAndReportsEachTime) {
  TrackingManager& manager = Manager();
  int called = 0;
  manager.FBAppActive([&called] { ++called; });
  manager.FBAppActive([&called] { ++called; });
  manager.FBAppActive(nullptr);
  EXPECT_EQ(social->InitCalls(), 1);
  EXPECT_EQ(social->Activations(), 3);
  EXPECT_EQ(called, 2);

  world.SendApplicationPause(true);
  world.SendApplicationPause(false);  // a resume reports the activation too
  EXPECT_EQ(social->Activations(), 4);
}

TEST_F(TrackingSocial, AttributionEntriesAreCopiedOnceTheSocialSdkRuns) {
  using platform::sdk::AttributionEvent;
  Plimsa::SDK::CopyAttributionEventToSocial(Entry("event", "early", "1"));
  EXPECT_TRUE(social->Events().empty());
  // Initialised directly and not through the manager, as the copy function is tested on its own
  // here.
  social->Init({});

  struct Case {
    AttributionEvent event;
    Plimsa::SDK::RecordingSocialSdk::AppEvent copied;
  };
  // Entries of kind "event" are copied under their own name with the value as the sum; the other
  // two go under their kind, so "unit-1" and "Sandwich_1" do not appear as event names. Ad revenue
  // is summed from the revenue field, while the 0 in level_start gives no sum at all.
  const std::vector<Case> cases = {
      {Entry("event", "invite_friends", "4"), {"invite_friends", 4.0}},
      {Entry("event", "fb_login", ""), {"fb_login", std::nullopt}},
      {Entry("ad_revenue", "unit-1", "", 0.02), {"ad_revenue", 0.02}},
      {Entry("level_start", "Sandwich_1", ""), {"level_start", std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event.kind + " " + c.event.name);
    Plimsa::SDK::CopyAttributionEventToSocial(c.event);
    EXPECT_EQ(social->Events().back(), c.copied);
  }
}
