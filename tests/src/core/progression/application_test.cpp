/*
 * Exercises the application object's life as a single instance and the work it triggers as play
 * advances: listing scenes, releasing routines that wait for levels, raising the push event, and
 * starting ads and banners. The ad side is reached through a shared set of hooks, which the tests
 * fill with lambdas that count calls. Those lambdas refer to locals of the test, so the hooks must
 * be emptied afterwards, which the fixture's destructor does. Several checks repeat a call to show
 * that a one-time action stays one-time.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>

#include "src/core/utils/utils.h"
#include "tests/src/core/progression/progression_test_env.h"

using platform::log::Level;

TEST_F(ProgressionTest, IsThePersistentSingleInstance) {
  EXPECT_EQ(GameApplication::Instance(), app);
  // The Ref notices when its object is destroyed, so it can be tested after the step that removes
  // the second instance; a raw pointer would dangle.
  engine::Ref<engine::GameObject> copy(engine::GameObject::Create("Copy")->AddComponent<GameApplication>()->GetGameObject());
  world.Step(0.02);
  EXPECT_FALSE(copy);
  EXPECT_EQ(GameApplication::Instance(), app);
}

TEST_F(ProgressionTest, ListsTheBuildScenesAfterTheStartUpScene) {
  TempFolder assets;
  std::filesystem::create_directories(assets.Path("scenes"));
  std::ofstream(assets.Path("scenes/build.json")) << R"({"scenes": ["Boot", "Cake_1"]})";
  for (const char* name : {"Boot", "Cake_1", "Pie_1", "Pie_10", "Pie_2"})
    std::ofstream(assets.Path(std::string("scenes/") + name + ".json")) << R"({"objects": []})";
  // The asset root is shared by the whole process, so the old one is kept and put back for later
  // tests.
  std::string previousRoot = engine::AssetDatabase::Root();
  engine::AssetDatabase::SetRoot(assets.Path());
  OfflineData::SetBool(GameApplication::HAS_SHOW_ATT, true);

  // The first instance has to go at once, or the new one would count as a duplicate. app dangles
  // from here on and must not be used again in this test.
  engine::DestroyImmediate(app->GetGameObject());
  auto* fresh = engine::GameObject::Create("GameApplication")->AddComponent<GameApplication>();
  // The root can go back already, since the scene list was filled while the component was added.
  engine::AssetDatabase::SetRoot(previousRoot);

  // Boot, first in build.json, is left out and Cake_1 appears once although it is also a file. The
  // numbers sort by value: Pie_2 comes before Pie_10, which plain text order would reverse.
  EXPECT_EQ(fresh->scenesInBuild, (std::vector<std::string>{"Cake_1", "Pie_1", "Pie_2", "Pie_10"}));
  EXPECT_TRUE(fresh->HasScene("Pie_10"));
  EXPECT_FALSE(fresh->HasScene("Boot"));
  EXPECT_FALSE(fresh->HasScene("Pie"));
  EXPECT_TRUE(fresh->hasShowAtt);
}

TEST_F(ProgressionTest, WaitForDataEndsOnceALevelListExists) {
  auto* owner = engine::GameObject::Create("Boot")->AddComponent<engine::Component>();
  engine::RoutineHandle wait = owner->StartRoutine(app->WaitForData());
  world.Run(3, 0.02);
  EXPECT_TRUE(wait.IsRunning());
  app->GenerateLevelList({"A_1"});
  world.Step(0.02);
  EXPECT_FALSE(wait.IsRunning());

  // With a list already there it ends at once.
  EXPECT_FALSE(owner->StartRoutine(app->WaitForData()).IsRunning());
}

TEST_F(ProgressionTest, RaisesThePushEventOnceEnoughLevelsArePlayed) {
  // The asset database owns the channel; the cast recovers the concrete type from the Asset
  // pointer it returns.
  auto* channel = static_cast<BasicEvent*>(world.Assets().Add("Events/InitPush", std::make_unique<BasicEvent>()));
  class Counter : public EventReceiver<std::monostate> {
   public:
    void OnEventRaised(const std::monostate&) override { ++raised; }
    int raised = 0;
  };
  auto* counter = engine::GameObject::Create("PushMgr")->AddComponent<Counter>();
  channel->RegisterListener(counter);
  app->InitPushEvent = channel;
  app->PushNotificationMinLevel = 3;
  app->savedLevelHashes.insert(LevelHash::Of("A_1"));
  app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1", "E_1"});  // one played already

  app->NextLevel();  // 1 + 1 = 2
  EXPECT_EQ(counter->raised, 0);
  app->NextLevel();  // 2 + 1 = 3
  EXPECT_EQ(counter->raised, 1);
  EXPECT_TRUE(app->hasRegisteredPN);
  // The count is now past the minimum of 3, but hasRegisteredPN is set, so the event is not raised
  // again.
  app->NextLevel();
  EXPECT_EQ(counter->raised, 1);
}

TEST_F(ProgressionTest, StartsTheAdsOnceWhenAllowed) {
  int setups = 0;
  bool bootThere = false;
  GameApplication::Hooks().bootExists = [&] { return bootThere; };
  GameApplication::Hooks().bootSetupAds = [&] { ++setups; };
  app->attMinLevel = 1;
  app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1"});

  app->NextLevel();  // position 1: not past attMinLevel
  app->isAdqualityReady = true;
  bootThere = true;
  // All conditions hold for the first time: position 2 is greater than attMinLevel 1, the start-up
  // object exists and the configuration is ready.
  app->NextLevel();  // position 2
  EXPECT_EQ(setups, 1);
  app->NextLevel();
  // Even a direct check does not set up again once iSCallSetup is true.
  app->OnCheckSetupAds();
  EXPECT_EQ(setups, 1);
  EXPECT_TRUE(app->iSCallSetup);
}

TEST_F(ProgressionTest, LeavesTheAdsAloneUntilTheStartUpAndConfigurationAreThere) {
  int setups = 0;
  GameApplication::Hooks().bootSetupAds = [&] { ++setups; };
  app->OnCheckSetupAds();  // no start-up object known
  GameApplication::Hooks().bootExists = [] { return true; };
  app->OnCheckSetupAds();  // no configuration yet
  EXPECT_EQ(setups, 0);
  // A check that fails must leave the flag unset, or the later one with everything ready would be
  // skipped.
  EXPECT_FALSE(app->iSCallSetup);
  app->isAdqualityReady = true;
  app->OnCheckSetupAds();
  EXPECT_EQ(setups, 1);
}

TEST_F(ProgressionTest, ShowsTheBannerOnceTheMediationIsUp) {
  int shown = 0, hidden = 0;
  bool initialised = false;
  GameApplication::Hooks().isMediationInitialized = [&] { return initialised; };
  GameApplication::Hooks().showBanner = [&] { ++shown; };
  GameApplication::Hooks().hideBanner = [&] { ++hidden; };
  app->ShowBanner();
  app->HideBanner();
  EXPECT_EQ(shown + hidden, 0);
  initialised = true;
  app->ShowBanner();
  // The banner is already marked as shown, so the repeated call does not reach the hook.
  app->ShowBanner();
  EXPECT_EQ(shown, 1);
  app->HideBanner();
  app->HideBanner();
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(app->isShowBanner);

  // Without the ad part every hook is a call that does nothing.
  GameApplication::Hooks() = {};
  app->ShowBanner();
  app->OnCheckSetupAds();
  app->SetupAdNetworks();
  EXPECT_TRUE(app->HasSetupAdNetworks());
  EXPECT_FALSE(app->isShowAtt());
  EXPECT_FALSE(app->isWaitingATT());
  bool called = false;
  app->OnShowAtt([&] { called = true; });
  // With no hooks the callback is not run, so a caller cannot count on it to continue.
  EXPECT_FALSE(called);
}
