// Boot's duties beside the start routine: creation checks, install time,
// configuration responses, ads set-up, conversion value, sound mode,
// tracking consent and focus.

#include <gtest/gtest.h>

#include "boot_test_env.h"
#include "src/services/tracking/tracking.h"

using boottest::BootTest;
using boottest::FRAME;
using Plimsa::AuthorizationTrackingStatus;

// ---- Creation -----------------------------------------------------------------------------

TEST_F(BootTest, WithoutSettingsAssetReportsItAndStartsNothing) {
  // No GameInfo is added to the world and the prefab fields name none, so Boot is created without
  // its settings.
  MakeApplication();
  Boot* boot = MakeBoot(R"("ShowATTPopup": true)");
  ASSERT_NE(boot, nullptr);
  // Several frames give the routine a chance to run and show that the message is logged once, not
  // on every frame.
  world.Run(3, FRAME);
  EXPECT_EQ(log.Count("[Boot]Please add your GameInfo object to run the game"), 1);
  EXPECT_FALSE(OfflineData::ContainsKey(Boot::INSTALL_TIME_KEY));  // the routine never ran
  EXPECT_FALSE(platform::sdk::Attribution::HasInstance());
}

TEST_F(BootTest, SecondCopyGoesAwayAndTheFirstStaysTheInstance) {
  Boot* first = MakeBoot();
  // Held by Ref because the object is about to be destroyed: the Ref then reads as null, where a
  // raw pointer would dangle.
  engine::Ref<Boot> second = MakeBoot();
  ASSERT_NE(second.Get(), nullptr);
  // The second copy still exists up to this point; it goes during the step.
  world.Step(FRAME);
  EXPECT_EQ(Boot::Instance(), first);
  EXPECT_EQ(second.Get(), nullptr);
}

TEST_F(BootTest, CreatesTheAttributionInstanceWithoutStartingIt) {
  MakeBoot();
  EXPECT_TRUE(platform::sdk::Attribution::HasInstance());
  EXPECT_FALSE(platform::sdk::Attribution::IsStarted());
  // The hook is tested before it is called, so an unset one fails the check and is not invoked.
  EXPECT_TRUE(GameApplication::Hooks().bootExists && GameApplication::Hooks().bootExists());
}

TEST_F(BootTest, ForwardsPaidRevenueAndAttributionEventsWhileEnabled) {
  std::function<void(const platform::sdk::AdRevenue&)> revenueHandler;
  int handlerSets = 0;
  // Plays the part of the ad SDK. It keeps the latest handler and counts every call, so an
  // unregistration, which passes an empty handler, is counted too.
  Boot::Hooks().setPaidRevenueHandler = [&](std::function<void(const platform::sdk::AdRevenue&)> handler) {
    revenueHandler = std::move(handler);
    ++handlerSets;
  };
  auto social = std::make_shared<Plimsa::SDK::RecordingSocialSdk>();
  Plimsa::SDK::SetSocialSdk(social);
  // No frame runs in this test, so the start routine never initialises the social SDK and the test
  // does it by itself.
  social->Init({});
  auto names = [&social] {
    std::vector<std::string> out;
    for (const auto& e : social->Events()) out.push_back(e.eventName);
    return out;
  };

  Boot* boot = MakeBoot();
  // The handler is registered when Boot is created; no step is needed for it.
  ASSERT_TRUE(revenueHandler);
  platform::sdk::AdRevenue revenue;
  revenue.revenue = 0.02;
  revenueHandler(revenue);  // the ad SDK reports a paid impression
  platform::sdk::Attribution::LogEvent("level_up", "3");
  EXPECT_EQ(names(), (std::vector<std::string>{"ad_revenue", "level_up"}));

  boot->SetEnabled(false);
  // The first call registered the handler and the second, made on disabling, passed an empty one.
  EXPECT_EQ(handlerSets, 2);
  EXPECT_FALSE(revenueHandler);  // unregistered
  platform::sdk::Attribution::LogEvent("level_up", "4");
  // Still the two events from before, so the attribution event logged while Boot was disabled was
  // not forwarded.
  EXPECT_EQ(social->Events().size(), 2u);
  // The SDK is set globally, so the recorder is taken out again before the next test.
  Plimsa::SDK::SetSocialSdk(nullptr);
}

TEST_F(BootTest, ReachesTheTrackingManagerAndReportsTheAppsActivation) {
  auto social = std::make_shared<Plimsa::SDK::RecordingSocialSdk>();
  Plimsa::SDK::SetSocialSdk(social);
  MakeApplication();
  MakeBoot();
  // Made at the start-up's creation, with its settings.
  ASSERT_EQ(engine::FindObjectsOfType<Plimsa::SDK::TrackingManager>().size(), 1u);
  Plimsa::SDK::TrackingManager::Instance()->SendImpressionBody(R"({"adUnitId":"u","revenue":1})");
  // No frame has run, so the impression waits in the manager's queue.
  EXPECT_EQ(Plimsa::SDK::TrackingManager::Instance()->PendingImpressions(), 1);
  EXPECT_EQ(social->Activations(), 0);

  world.Step(FRAME);  // the start routine
  // One frame is enough for the start routine to initialise the social SDK and report the
  // activation, each exactly once.
  EXPECT_EQ(social->InitCalls(), 1);
  EXPECT_EQ(social->Activations(), 1);
  Plimsa::SDK::SetSocialSdk(nullptr);
}

// ---- Install time ---------------------------------------------------------------------------

TEST_F(BootTest, InstallTimeKeepsAUsableStoredValueAndReplacesTheRest) {
  struct Case {
    // An empty optional stands for a missing key, which is a different case from a key holding
    // unusable text.
    std::optional<std::string> stored;
    bool newInstall;
  };
  // "0" is a valid number but is replaced all the same, as if nothing had been stored.
  const Case cases[] = {{std::nullopt, true}, {"0", true}, {"not a number", true}, {"1600000000000", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("<missing>"));
    boottest::FreshLaunch(data.Path());
    // Written after the fresh launch and before the first frame, in which the routine reads it.
    if (c.stored) OfflineData::SetString(Boot::INSTALL_TIME_KEY, *c.stored);
    engine::World run(engine::WorldOptions{.simulatedRealTime = true});
    AddGameInfo(run);
    MakeApplication();
    Boot* boot = MakeBoot();
    // The new install time is taken from the clock during the step, so the test can only bracket
    // it between two readings.
    std::int64_t before = Utils::GetTimeStamp();
    run.Step(FRAME);
    std::int64_t after = Utils::GetTimeStamp();

    EXPECT_EQ(boot->IsNewInstall(), c.newInstall);
    if (c.newInstall) {
      EXPECT_GE(boot->InstallTime(), before);
      EXPECT_LE(boot->InstallTime(), after);
    } else {
      EXPECT_EQ(boot->InstallTime(), 1600000000000);
    }
    // Holds in every case: a kept value stays in the store and a replaced one is written back, so
    // the next launch finds a usable time.
    EXPECT_EQ(OfflineData::GetString(Boot::INSTALL_TIME_KEY), std::to_string(boot->InstallTime()));
  }
}

// ---- Configuration response ------------------------------------------------------------------

TEST_F(BootTest, ConfigurationFillsTheProgressionAndTheAdTiming) {
  GameApplication* app = MakeApplication();
  Boot* boot = MakeBoot();
  std::optional<Plimsa::AdsFrequencyDef> frequency;
  // The optional also tells whether the hook was called at all, which the second half of the test
  // needs.
  Boot::Hooks().setAdsFrequency = [&frequency](const Plimsa::AdsFrequencyDef& f) { frequency = f; };

  Plimsa::GameConfig config;
  config.cfgId = "cfg-42";
  config.pushNotificationMinLevel = 3;
  config.reviewLevel = 4;
  config.discordLink = "https://example.org/chat";
  config.attMinLevel = 5;
  config.checkiOS145 = true;
  config.showCrossPromote = false;
  config.debugCode = "1234";
  config.levelsData = std::vector<std::string>{"A_1", "B_1"};
  Plimsa::AdsFrequencyDef given;
  given.NumOfRetry = 0;
  given.WaitingTime = 0;
  given.RetryTime = 0;
  given.Interstitial = 0;  // only the three retry values have replacements
  config.adsFrequencyDef = given;
  // Called directly, so neither a request nor a frame is involved and the results can be read at
  // once.
  boot->OnGameConfigResponse(config);

  EXPECT_EQ(OfflineData::GetString(Boot::CFGID_KEY), "cfg-42");
  EXPECT_TRUE(app->isAdqualityReady);
  EXPECT_EQ(app->PushNotificationMinLevel, 3);
  EXPECT_EQ(app->reviewLevel, 4);
  EXPECT_EQ(app->discordLink, "https://example.org/chat");
  EXPECT_EQ(app->attMinLevel, 5);
  EXPECT_TRUE(app->checkiOS145);
  EXPECT_FALSE(app->showCrossPromote);
  EXPECT_EQ(app->GetDebugCode(), "1234");
  ASSERT_TRUE(app->levelList);
  EXPECT_EQ(*app->levelList, (std::vector<std::string>{"A_1", "B_1"}));
  ASSERT_TRUE(frequency);
  // Zeros in the three retry values become 3, 2 and 2, while the zero for Interstitial passes
  // through unchanged.
  EXPECT_EQ(frequency->NumOfRetry, 3);
  EXPECT_EQ(frequency->WaitingTime, 2);
  EXPECT_EQ(frequency->RetryTime, 2);
  EXPECT_EQ(frequency->Interstitial, 0);
  // A field that the test left at its default arrives as it was.
  EXPECT_EQ(frequency->DelayLoadBanner, given.DelayLoadBanner);

  // A later configuration without a list or ad timing keeps both.
  frequency.reset();
  // Only the id is set. Without a list the application keeps its levels, and without ad timing the
  // hook is not called, so frequency stays empty.
  Plimsa::GameConfig bare;
  bare.cfgId = "cfg-43";
  boot->OnGameConfigResponse(bare);
  EXPECT_EQ(*app->levelList, (std::vector<std::string>{"A_1", "B_1"}));
  EXPECT_FALSE(frequency);
  EXPECT_EQ(OfflineData::GetString(Boot::CFGID_KEY), "cfg-43");
}

TEST_F(BootTest, OverriddenLevelListReplacesEveryConfiguredOne) {
  GameApplication* app = MakeApplication();
  Boot* boot = MakeBoot();
  // The override is static and applies to the responses that come after it, not only to the next
  // one.
  Boot::OverrideLevelList({"Only_1"});
  Plimsa::GameConfig config;
  config.levelsData = std::vector<std::string>{"A_1", "B_1"};
  boot->OnGameConfigResponse(config);
  EXPECT_EQ(*app->levelList, (std::vector<std::string>{"Only_1"}));
  boot->OnGameConfigResponse(Plimsa::GameConfig{});  // no list of its own: the override still applies
  EXPECT_EQ(app->GetLevelName(), "Only_1");

  // An empty list lifts the override, so the configured list counts again. It also keeps the
  // static state from reaching later tests.
  Boot::OverrideLevelList({});
  boot->OnGameConfigResponse(config);
  EXPECT_EQ(*app->levelList, (std::vector<std::string>{"A_1", "B_1"}));
}

TEST_F(BootTest, EveryConfigurationAsksForTheAdsButTheyStartOnce) {
  MakeApplication();
  Boot* boot = MakeBoot();
  int initializations = 0;
  // It keeps answering false, so this answer cannot be what prevents the second start.
  Boot::Hooks().mediationIsInitialized = [] { return false; };
  Boot::Hooks().mediationInitialize = [&initializations](const std::string& key) {
    EXPECT_EQ(key, "test-mediation-key");
    ++initializations;
  };
  Plimsa::GameConfig config;
  boot->OnGameConfigResponse(config);
  EXPECT_EQ(initializations, 1);
  EXPECT_TRUE(platform::sdk::Attribution::IsStarted());  // no ad SDK notification hook: at once
  // The same configuration again: the request for ads is repeated, but the count must stay at one.
  boot->OnGameConfigResponse(config);
  EXPECT_EQ(initializations, 1);  // GameApplication sets the ads up once per run
}

// ---- Ads -------------------------------------------------------------------------------------

TEST_F(BootTest, SetupAdsStartsAttributionWhenTheAdSdkHasInitialised) {
  Boot* boot = MakeBoot();
  // Collected so that the test can act as the ad SDK and report the end of its initialisation
  // itself.
  std::vector<std::function<void()>> initializedHandlers;
  bool initialized = false;
  int initializeCalls = 0;
  Boot::Hooks().mediationIsInitialized = [&initialized] { return initialized; };
  Boot::Hooks().mediationInitialize = [&initializeCalls](const std::string&) { ++initializeCalls; };
  Boot::Hooks().addMediationInitializedHandler = [&](std::function<void()> h) { initializedHandlers.push_back(h); };

  boot->SetupAds();
  EXPECT_EQ(initializeCalls, 1);
  ASSERT_EQ(initializedHandlers.size(), 1u);
  // With a notification hook in place, attribution waits for the handler, even though the
  // initialisation has already been asked for.
  EXPECT_FALSE(platform::sdk::Attribution::IsStarted());
  // The state changes before the handler runs, so a query made from inside the handler would
  // already see an initialised SDK.
  initialized = true;
  initializedHandlers[0]();
  EXPECT_TRUE(platform::sdk::Attribution::IsStarted());

  boot->SetupAds();  // initialised: not again, but the handler is added again
  EXPECT_EQ(initializeCalls, 1);
  EXPECT_EQ(initializedHandlers.size(), 2u);
}

TEST_F(BootTest, SetupAdsWithoutAnAdSdkStartsAttributionAtOnce) {
  Boot* boot = MakeBoot();
  // None of the mediation hooks is set here, so there is no notification to wait for.
  boot->SetupAds();
  EXPECT_TRUE(platform::sdk::Attribution::IsStarted());
  EXPECT_FALSE(Plimsa::SDK::DeviceInfo::Instance().PLUID().empty());  // the player id now exists
}

// ---- Conversion value ------------------------------------------------------------------------

TEST_F(BootTest, ConversionValueIsSentOnlyOnTheFirstDay) {
  struct Case {
    const char* name;
    std::int64_t sinceInstallMs;
    bool sent;
  };
  // In milliseconds: 3600000 is one hour and 2 * 86400000 is 172800000, or 48 hours. Both lie well
  // away from the end of the first day, so the time the test itself takes cannot change the
  // outcome.
  const Case cases[] = {{"an hour after install", 3600000, true}, {"two days after install", 2 * 86400000LL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boottest::FreshLaunch(data.Path());
    // Dated back from the current time and stored before Boot starts, so the routine keeps it as
    // an existing install time.
    OfflineData::SetString(Boot::INSTALL_TIME_KEY, std::to_string(Utils::GetTimeStamp() - c.sinceInstallMs));
    OfflineData::SetFloat(Boot::MAX_LTV_KEY, 0.01f);
    engine::World run(engine::WorldOptions{.simulatedRealTime = true});
    AddGameInfo(run);
    platform::log::SetVerbose(true);
    MakeApplication();
    Boot* boot = MakeBoot();
    run.Step(FRAME);
    // Drops what the start routine logged, so the counts below come only from the request that
    // follows.
    log.Clear();
    boot->MarkDirtyLTV();
    // Marking only notes that an update is due; the work is left to the next frame.
    EXPECT_FALSE(log.Contains("Update Conversion Value"));  // not before the next frame
    run.Step(FRAME);
    EXPECT_EQ(log.Count("[Plimsa]Update Conversion Value: 9 0.01"), c.sent ? 1 : 0);
    run.Step(FRAME);
    // At most one fits both cases: the first day stays at one line and the later day at none, even
    // after another frame.
    EXPECT_LE(log.Count("Update Conversion Value"), 1);  // one request, one update
  }
}

// ---- Sound mode ------------------------------------------------------------------------------

TEST_F(BootTest, SoundModeChangesAreReportedOnTheNextFrame) {
  MakeApplication();
  MakeBoot();
  world.Step(FRAME);  // the routine sets up the detector
  std::vector<std::pair<std::string, std::string>> events;
  // Added after the first frame, so events logged during start-up are not collected.
  platform::sdk::Attribution::AddEventHook([&events](const platform::sdk::AttributionEvent& e) {
    events.emplace_back(e.name, e.value);
  });
  platform::sdk::SoundModeDetector::ReportChange("silent");
  // The report itself sends nothing; it is held until the next frame.
  EXPECT_TRUE(events.empty());
  world.Step(FRAME);
  EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{{"sound_mode", "silent"}}));
  EXPECT_EQ(log.Count("[Plimsa]Sound Mode: silent"), 1);
  world.Step(FRAME);
  // A further frame must not send the same change again.
  EXPECT_EQ(events.size(), 1u);
}

// ---- Tracking consent ------------------------------------------------------------------------

class TrackingConsentTest : public BootTest {
 protected:
  // Puts a simulated platform in place before Boot is made. Both hooks read the fixture when they
  // are called, so a test can still change status afterwards.
  TrackingConsentTest() {
    Boot::Hooks().authorizationTrackingStatus = [this] { return status; };
    Boot::Hooks().requestAuthorizationTracking = [this] { ++requests; };
    boot = MakeBoot();
  }

  AuthorizationTrackingStatus status = AuthorizationTrackingStatus::NOT_DETERMINED;
  // Counts how often the platform was asked to show its prompt.
  int requests = 0;
  Boot* boot = nullptr;
  std::vector<AuthorizationTrackingStatus> answers;
  // A ready-made callback that notes each status it receives, in order, so a test can check both
  // the values and the number of calls.
  AuthorizationStatusCallback record = [this](AuthorizationTrackingStatus s) { answers.push_back(s); };
};

TEST_F(TrackingConsentTest, AnsweredPlatformCallsBackAtOnce) {
  // Changed after Boot was created, so the test relies on the status being read at the time of the
  // trigger.
  status = AuthorizationTrackingStatus::AUTHORIZED;
  EXPECT_FALSE(boot->CanTriggerATT());
  boot->TriggerATTPopup(record);
  EXPECT_EQ(answers, (std::vector{AuthorizationTrackingStatus::AUTHORIZED}));
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(Boot::WaitingAuthorizationCallbacks(), 0u);
}

TEST_F(TrackingConsentTest, UndeterminedStatusAsksOnceAndWaitsForTheAnswer) {
  EXPECT_TRUE(boot->CanTriggerATT());
  boot->TriggerATTPopup(record);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(requests, 1);
  // The platform still reports an undetermined status, so it is the request already made that
  // rules out another one.
  EXPECT_FALSE(boot->CanTriggerATT());
  EXPECT_EQ(Boot::WaitingAuthorizationCallbacks(), 2u);  // the callback and the status logger

  // Asked already: later triggers answer at once with the current status.
  boot->TriggerATTPopup(record);
  // This entry comes from the second trigger. The callback of the first is still waiting, because
  // the platform has not answered.
  EXPECT_EQ(answers, (std::vector{AuthorizationTrackingStatus::NOT_DETERMINED}));
  EXPECT_EQ(requests, 1);

  // Switched on for the status logger, whose line is checked below.
  platform::log::SetVerbose(true);
  Boot::OnRequestTrackingAuthorizationCompleted("2");
  // The text "2" is read as DENIED and reaches the callback left by the first trigger, so answers
  // now holds two entries.
  EXPECT_EQ(answers, (std::vector{AuthorizationTrackingStatus::NOT_DETERMINED, AuthorizationTrackingStatus::DENIED}));
  EXPECT_EQ(log.Count("[Plimsa]Authorization Tracking Status: denied"), 1);
  // An answer empties the list, and so no callback is called twice for one registration.
  EXPECT_EQ(Boot::WaitingAuthorizationCallbacks(), 0u);

  Boot::OnRequestTrackingAuthorizationCompleted("3");  // a second answer finds nobody waiting
  EXPECT_EQ(answers.size(), 2u);
}

TEST_F(TrackingConsentTest, RegisteredCallbacksAreCalledOnceEachInOrder) {
  std::vector<std::string> calls;
  AuthorizationStatusCallback first = [&calls](AuthorizationTrackingStatus s) {
    calls.push_back("first " + Plimsa::GetAuthorizationTrackingStatusString(s));
  };
  AuthorizationStatusCallback second = [&calls](AuthorizationTrackingStatus s) {
    calls.push_back("second " + Plimsa::GetAuthorizationTrackingStatusString(s));
  };
  Boot::RegisterAuthorizationStatusCallback(first);
  Boot::RegisterAuthorizationStatusCallback(second);
  Boot::RegisterAuthorizationStatusCallback(first);  // already waiting
  Boot::RegisterAuthorizationStatusCallback(nullptr);
  // Four registrations leave two waiting: the repeated one and the null one are dropped.
  EXPECT_EQ(Boot::WaitingAuthorizationCallbacks(), 2u);

  Boot::OnRequestTrackingAuthorizationCompleted("not a number");
  // Text that is not a number counts as not_determined. The callbacks are still called, so nobody
  // is left waiting because of a bad answer.
  EXPECT_EQ(calls, (std::vector<std::string>{"first not_determined", "second not_determined"}));
}

TEST_F(TrackingConsentTest, AnswerWithoutAnyRegistrationIsIgnored) {
  Boot::OnRequestTrackingAuthorizationCompleted("3");
  EXPECT_EQ(Boot::WaitingAuthorizationCallbacks(), 0u);
  EXPECT_TRUE(answers.empty());
}

TEST_F(TrackingConsentTest, CallbackRegisteringDuringAnAnswerWaitsForTheNextOne) {
  int again = 0;
  AuthorizationStatusCallback later = [&again](AuthorizationTrackingStatus) { ++again; };
  // Registers from inside an answer, so the waiting list changes while its callbacks are being
  // called.
  AuthorizationStatusCallback registering = [&later](AuthorizationTrackingStatus) {
    Boot::RegisterAuthorizationStatusCallback(later);
  };
  Boot::RegisterAuthorizationStatusCallback(registering);
  Boot::OnRequestTrackingAuthorizationCompleted("1");
  EXPECT_EQ(again, 0);
  // The one left is later. The registering callback was used up by the answer, and the newcomer
  // was not called in the same round, which could otherwise go on without end for a callback that
  // registers itself.
  EXPECT_EQ(Boot::WaitingAuthorizationCallbacks(), 1u);
  Boot::OnRequestTrackingAuthorizationCompleted("1");
  EXPECT_EQ(again, 1);
}

// ---- Focus -----------------------------------------------------------------------------------

TEST_F(BootTest, FocusBeforeTheHandOverChecksNothing) {
  MakeApplication();
  Boot* boot = MakeBoot();
  int versionChecks = 0;
  Boot::Hooks().startCheckingNewVersion = [&versionChecks](const Plimsa::GameInfo&) { ++versionChecks; };
  world.Step(FRAME);
  // A precondition: the start routine has begun but not handed over. After the hand-over, the
  // focus calls below would test something else.
  ASSERT_FALSE(boot->IsBootLoaded());
  boot->OnApplicationFocus(false);
  // Focus is lost first and then regained, as when a player really leaves the app and comes back.
  boot->OnApplicationFocus(true);
  EXPECT_EQ(versionChecks, 0);
  EXPECT_FALSE(log.Contains("OnInternetConnectionResponse"));
}

TEST_F(BootTest, ConnectionResponseChecksTheBackEndOnlyWhenConnected) {
  struct Case {
    bool connected;
    bool forceOffline;
    int versionChecks;
    bool configCheck;
  };
  // Without a connection nothing is asked. Forcing offline data holds back only the configuration
  // request; the version check still runs.
  const Case cases[] = {{false, false, 0, false}, {true, false, 1, true}, {true, true, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "connected " << c.connected << ", forced offline " << c.forceOffline);
    boottest::FreshLaunch(data.Path());
    engine::World run(engine::WorldOptions{.simulatedRealTime = true});
    AddGameInfo(run);
    int versionChecks = 0;
    Boot::Hooks().startCheckingNewVersion = [&versionChecks](const Plimsa::GameInfo&) { ++versionChecks; };
    // Builds the prefab fields as JSON text, so the flag has to be a bare true or false without
    // quotes.
    Boot* boot = MakeBoot(std::string(R"("gameInfo": "Test/GameInfo", "ForceTestOfflineData": )") +
                          (c.forceOffline ? "true" : "false"));
    // Called directly and with no frame before it, so the start routine cannot add checks of its
    // own to the counts.
    boot->OnInternetConnectionResponse(c.connected);
    EXPECT_EQ(boot->IsInternetConnected(), c.connected);
    EXPECT_EQ(versionChecks, c.versionChecks);
    // Only the start of the request is tested; no answer is awaited.
    EXPECT_EQ(Plimsa::SDK::RemoteConfig::Instance().IsRequestingConfig(), c.configCheck);
    // The player id request depends on the connection alone, so it goes out in the forced offline
    // case as well.
    EXPECT_EQ(Plimsa::SDK::DeviceInfo::Instance().IsRequestingPLUID(), c.connected);  // no player id yet
  }
}
