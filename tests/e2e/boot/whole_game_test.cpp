// The start-up and the road of a level on fixture content, headless with a
// fixed frame time: cold start without network, a win, a loss, the end of
// the list, and progress kept across launches.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "fixture_content.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"
#include "src/core/boot/boot.h"
#include "src/core/progression/progression.h"
#include "src/services/remoteconfig/remoteconfig.h"
#include "src/ui/screens/screens.h"
#include "tap_fixture.h"

namespace {

constexpr double FRAME = 0.02;
const std::vector<std::string> LEVELS = {"TapFixture_1", "TapFixture_2", "TapFixture_3"};

class WholeGame : public ::testing::Test {
 protected:
  WholeGame() : data("dw-boot-e2e-data-"), content(LEVELS) {
    platform::log::SetConsoleEnabled(false);
    platform::fs::SetPersistentDataPath(data.Path());
    platform::fs::SetAssetsPath(content.Root());
    TapFixture::Game::Script().clear();
    TapFixture::Game::Begins().clear();
    ScreenHooks::Get() = {};
    ScreenHooks::Get().isVersionChecking = [this] {
      ++versionChecks;
      return false;
    };
  }
  ~WholeGame() override {
    world.reset();
    ScreenHooks::Get() = {};
    FreshProcess();
    platform::fs::SetAssetsPath("");
    platform::fs::SetPersistentDataPath("");
    platform::log::SetConsoleEnabled(true);
  }

  // What a new process starts with: no store open, no singletons, the network as given.
  void FreshProcess(bool online = false) {
    platform::kv::ResetDefault();
    Plimsa::SDK::DeviceInfo::ResetInstance();
    Plimsa::SDK::RemoteConfig::ResetInstance();
    platform::sdk::Attribution::ResetForNewLaunch();
    platform::sdk::SoundModeDetector::Reset();
    platform::sdk::Device::SetNetworkReachable(online);
    // Online regardless of this machine's network: the latest loopback exchange counts as answered.
    platform::sdk::Device::SetNetworkFacts({.loopbackAnswered = [] { return std::optional<bool>(true); }});
    Logger::SetUserIdProvider({});
    Boot::Hooks() = {};
    Boot::ResetAuthorizationCallbacks();
    GameApplication::Hooks() = {};
  }

  // Starts the game as the app does: a new world on the start-up scene.
  void Launch() {
    world.reset();
    FreshProcess();
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 3});
    engine::AssetDatabase::SetRoot(content.Root());
    engine::LayerMask::Load();
    ASSERT_NE(engine::SceneManager::LoadScene(0), nullptr);
  }

  // Steps frames until done() holds; false after `seconds` of game time.
  bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
    for (double t = 0; t < seconds; t += FRAME) {
      if (done()) return true;
      world->Step(FRAME);
    }
    return done();
  }

  void Tap(engine::Vector2 at) {
    engine::InputSystem::Current().InjectPointerDown(0, at);
    world->Step(FRAME);
    engine::InputSystem::Current().InjectPointerUp(0, at);
    world->Step(FRAME);
  }
  // A tap where the level's game gets it (it listens to the pointer anywhere).
  void TapGame() { Tap({engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.4f}); }

  static GameView* View() { return engine::FindObjectOfType<GameView>(); }
  static ResultView* Result() { return engine::FindObjectOfType<ResultView>(); }
  static TapFixture::Game* CurrentGame() {
    GameApplication* app = GameApplication::Instance();
    return app ? dynamic_cast<TapFixture::Game*>(app->GetCurrentGame()) : nullptr;
  }
  static std::string CurrentLevel() {
    TapFixture::Game* game = CurrentGame();
    return game && game->GetGameObject()->GetScene() ? game->GetGameObject()->GetScene()->GetName() : "";
  }
  bool PlayingLevel(const std::string& level) const {
    TapFixture::Game* game = CurrentGame();
    return game && game->IsRunning() && CurrentLevel() == level;
  }

  // Starts cold and plays until the first level runs under the game view.
  void StartAndReachFirstLevel() {
    Launch();
    ASSERT_TRUE(StepUntil([] { return Boot::Instance() && Boot::Instance()->IsBootLoaded(); }));
    ASSERT_TRUE(StepUntil([this] { return PlayingLevel("TapFixture_1"); }));
  }

  // Wins the level in play and waits for the result screen's next button.
  void WinAndWaitForNext() {
    TapGame();
    ASSERT_TRUE(StepUntil([] { return Result() && Result()->IsNextButtonShown(); }));
  }

  boote2e::TempFolder data;
  boote2e::FixtureContent content;
  std::unique_ptr<engine::World> world;
  platform::log::Capture log;
  int versionChecks = 0;
};

TEST_F(WholeGame, ColdStartOfflineShowsTheSplashThreeSecondsThenTheGameView) {
  Launch();
  world->Step(FRAME);
  EXPECT_NE(engine::FindObjectOfType<SplashView>(), nullptr);

  double handOver = -1;
  double t = 0;
  while (t < 20 && !(Boot::Instance() && Boot::Instance()->IsBootLoaded())) {
    // Until the hand-over the splash is up and no game view is.
    if (t < 3.0) {
      ASSERT_NE(engine::FindObjectOfType<SplashView>(), nullptr) << "at " << t << " s";
      ASSERT_EQ(View(), nullptr) << "at " << t << " s";
    }
    world->Step(FRAME);
    t += FRAME;
  }
  handOver = t;
  ASSERT_TRUE(Boot::Instance()->IsBootLoaded());
  EXPECT_GE(handOver, 3.0);
  EXPECT_LT(handOver, 6.0);
  ASSERT_TRUE(Boot::Instance()->SplashRemain());
  EXPECT_GT(*Boot::Instance()->SplashRemain(), 0.0);
  EXPECT_EQ(engine::FindObjectOfType<SplashView>(), nullptr);
  ASSERT_NE(View(), nullptr);
  EXPECT_TRUE(View()->IsReady());
  EXPECT_FALSE(Boot::Instance()->IsInternetConnected());
  // Offline, the packaged configuration named the levels.
  EXPECT_EQ(OfflineData::GetString(Boot::CFGID_KEY), "fixture");
  EXPECT_EQ(OfflineData::GetString(Boot::BUILD_NUMBER_KEY), Plimsa::GameInfo::Load()->buildNumber);
  EXPECT_TRUE(StepUntil([this] { return PlayingLevel("TapFixture_1"); }));
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
      << "first: " << log.AtLeast(platform::log::Level::Warning).front();
}

TEST_F(WholeGame, WinShowsTheResultWhileTheNextLevelLoadsAndNextGoesThere) {
  StartAndReachFirstLevel();
  TapGame();
  ASSERT_TRUE(StepUntil([] { return Result() != nullptr; }));
  EXPECT_TRUE(CurrentGame()->HasWon());
  EXPECT_EQ(View()->GetLoadingLevelName(), "TapFixture_2");  // loading behind the result screen
  ASSERT_TRUE(StepUntil([] { return Result() && Result()->IsNextButtonShown(); }));
  EXPECT_EQ(CurrentLevel(), "TapFixture_1");  // still held back

  engine::Rect next = Result()->GetNextButtonScreenRect();
  ASSERT_GT(next.width, 0);
  Tap({next.x + next.width / 2, next.y + next.height / 2});
  ASSERT_TRUE(StepUntil([this] { return PlayingLevel("TapFixture_2") && !Result(); }));
  EXPECT_EQ(TapFixture::Game::Begins(), (std::vector<bool>{false, false}));
  EXPECT_EQ(engine::SceneManager::GetSceneByName("TapFixture_1"), nullptr);  // the old level is gone
  EXPECT_EQ(versionChecks, 2);  // one for each new level
}

TEST_F(WholeGame, LossReplaysTheSameLevelWithoutAVersionCheck) {
  StartAndReachFirstLevel();
  engine::Ref<TapFixture::Game> first = CurrentGame();
  int checksBefore = versionChecks;
  TapFixture::Game::Script() = {false};
  TapGame();
  ASSERT_TRUE(StepUntil([&first] { return CurrentGame() && CurrentGame() != first.Get() && CurrentGame()->IsRunning(); }));
  EXPECT_EQ(CurrentLevel(), "TapFixture_1");
  EXPECT_EQ(TapFixture::Game::Begins(), (std::vector<bool>{false, true}));
  EXPECT_EQ(versionChecks, checksBefore);
  EXPECT_EQ(Result(), nullptr);
}

TEST_F(WholeGame, LastLevelShowsComeBackTomorrowWithoutNext) {
  StartAndReachFirstLevel();
  WinAndWaitForNext();
  engine::Rect next = Result()->GetNextButtonScreenRect();
  Tap({next.x + next.width / 2, next.y + next.height / 2});
  ASSERT_TRUE(StepUntil([this] { return PlayingLevel("TapFixture_2") && !Result(); }));
  WinAndWaitForNext();
  next = Result()->GetNextButtonScreenRect();
  Tap({next.x + next.width / 2, next.y + next.height / 2});
  ASSERT_TRUE(StepUntil([this] { return PlayingLevel("TapFixture_3") && !Result(); }));

  TapGame();
  ASSERT_TRUE(StepUntil([] { return Result() != nullptr; }));
  StepUntil([] { return false; }, 3.0);  // time enough for a next level to load, were there one
  EXPECT_EQ(Result()->GetEndContentID(), "UI_COMEBACKTOMOROW");
  EXPECT_FALSE(Result()->IsNextButtonShown());
  EXPECT_FALSE(View()->IsLoadingLevel());
}

TEST_F(WholeGame, ProgressSurvivesARestart) {
  StartAndReachFirstLevel();
  WinAndWaitForNext();  // the win saved the file
  EXPECT_TRUE(std::filesystem::exists(data.Path() + "/game.bin"));

  Launch();  // a new process on the same data
  ASSERT_TRUE(StepUntil([this] { return PlayingLevel("TapFixture_2"); }));
  EXPECT_EQ(GameApplication::Instance()->numPlayedLevels, 1);
}

}  // namespace

namespace {

// ---- The start routine's timing, configuration choice and focus, on the same content.

// A cross-promotion whose packaged defaults take a while to load stands in
// for a slow start-up.
engine::Routine SlowDefaults(float seconds) { co_await engine::WaitForSecondsRealtime{seconds}; }

TEST_F(WholeGame, SplashWaitsOnlyWhatLoadingLeftOfItsThreeSeconds) {
  struct Case {
    float extraLoading;  // on top of the splash's own 1.1 s fade-in
    bool waits;
  };
  for (const Case& c : {Case{0.1f, true}, Case{2.5f, false}}) {
    SCOPED_TRACE(testing::Message() << "extra loading " << c.extraLoading << " s");
    Launch();
    const float extra = c.extraLoading;
    Boot::Hooks().crossPromoLoadDefaultData = [extra] { return SlowDefaults(extra); };
    double t = 0;
    while (t < 20 && !Boot::Instance()->SplashRemain()) {
      world->Step(FRAME);
      t += FRAME;
    }
    ASSERT_TRUE(Boot::Instance()->SplashRemain());
    const double loading = t;  // the remain was computed during this last frame
    const double remain = *Boot::Instance()->SplashRemain();
    EXPECT_NEAR(remain, 3.0 - loading, 2 * FRAME);
    EXPECT_EQ(remain > 0, c.waits);

    // The game view comes once the remaining time is over, not before.
    double pushed = -1;
    for (; t < 20 && pushed < 0; t += FRAME) {
      world->Step(FRAME);
      if (View()) pushed = t;
    }
    ASSERT_GE(pushed, 0);
    EXPECT_GE(pushed, loading + std::max(remain, 0.0) - FRAME);
    EXPECT_LE(pushed, loading + std::max(remain, 0.0) + 0.2);
  }
}

TEST_F(WholeGame, FirstOfflineLaunchOfANewBuildIgnoresTheOlderBuildsCache) {
  auto presetCache = [](const std::string& cfgId, const std::string& buildNumber) {
    Plimsa::GameConfig cached;
    cached.cfgId = cfgId;
    cached.levelsData = LEVELS;
    ASSERT_TRUE(Utils::SaveFile(cached, Plimsa::SDK::RemoteConfig::CONFIG_FILE));
    OfflineData::SetString(Boot::BUILD_NUMBER_KEY, buildNumber);
  };
  FreshProcess();
  presetCache("older-build", "0");
  Launch();
  ASSERT_TRUE(StepUntil([] { return Boot::Instance()->IsBootLoaded(); }));
  EXPECT_EQ(OfflineData::GetString(Boot::CFGID_KEY), "fixture");  // the packaged default

  const std::string build = OfflineData::GetString(Boot::BUILD_NUMBER_KEY);
  EXPECT_EQ(build, Plimsa::GameInfo::Load()->buildNumber);
  presetCache("same-build", build);
  Launch();
  ASSERT_TRUE(StepUntil([] { return Boot::Instance()->IsBootLoaded(); }));
  EXPECT_EQ(OfflineData::GetString(Boot::CFGID_KEY), "same-build");  // this build's cache
}

TEST_F(WholeGame, RegainingFocusOnlineAfterTheHandOverChecksTheBackEnd) {
  Launch();
  int versionChecks = 0;
  Boot::Hooks().startCheckingNewVersion = [&versionChecks](const Plimsa::GameInfo&) { ++versionChecks; };
  ASSERT_TRUE(StepUntil([] { return Boot::Instance()->SplashRemain().has_value(); }));
  platform::sdk::Device::SetNetworkReachable(true);  // the network comes back while the splash waits
  world->SendApplicationFocus(true);
  EXPECT_EQ(versionChecks, 0);  // the splash is still up
  ASSERT_TRUE(StepUntil([] { return Boot::Instance()->IsBootLoaded(); }));
  EXPECT_FALSE(Boot::Instance()->IsInternetConnected());  // offline at launch

  world->SendApplicationFocus(false);
  world->SendApplicationFocus(true);
  EXPECT_EQ(versionChecks, 1);
  EXPECT_TRUE(Boot::Instance()->IsInternetConnected());
  EXPECT_TRUE(Plimsa::SDK::RemoteConfig::Instance().IsRequestingConfig());
}

}  // namespace
