// The start-up and the road of a level on fixture content, headless with a
// fixed frame time: cold start without network, a win, a loss, the end of
// the list, and progress kept across launches.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <functional>
#include <memory>
#include <string>
#include <filesystem>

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
#include "tests/support/tap_game/tap_game.h"

namespace {

constexpr double FRAME = 0.02;
const std::vector<std::string> LEVELS = {"TapFixture_1", "TapFixture_2", "TapFixture_3"};

class WholeGame : public ::testing::Test {
 protected:
  WholeGame() : data("dw-boot-e2e-data"), content(LEVELS) {
    platform::log::SetConsoleEnabled(false);
    platform::fs::SetPersistentDataPath(data.Path());
    platform::fs::SetAssetsPath(content.Root());
    TapGame::Game::ResetRecords();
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
  // beforeScene runs in the new process before the start-up scene wakes.
  void Launch(const std::function<void()>& beforeScene = {}) {
    world.reset();
    FreshProcess();
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 3});
    engine::AssetDatabase::SetRoot(content.Root());
    engine::LayerMask::Load();
    Boot::ClearStartFailure();
    if (beforeScene) beforeScene();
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
  // A tap on the level's game, on the half where an unscripted tap wins.
  void TapTheGame() { Tap({engine::Screen::Width() * 0.25f, engine::Screen::Height() * 0.4f}); }
  // The isRefresh of every BeginGame so far, in order, over all levels.
  static std::vector<bool> Begins() {
    std::vector<bool> begins;
    for (const TapGame::Game::Call& call : TapGame::Game::Calls())
      if (call.what == "Begin") begins.push_back(call.isRefresh);
    return begins;
  }

  static GameView* View() { return engine::FindObjectOfType<GameView>(); }
  static ResultView* Result() { return engine::FindObjectOfType<ResultView>(); }
  static TapGame::Game* CurrentGame() {
    GameApplication* app = GameApplication::Instance();
    return app ? dynamic_cast<TapGame::Game*>(app->GetCurrentGame()) : nullptr;
  }
  static std::string CurrentLevel() {
    TapGame::Game* game = CurrentGame();
    return game && game->GetGameObject()->GetScene() ? game->GetGameObject()->GetScene()->GetName() : "";
  }
  bool PlayingLevel(const std::string& level) const {
    TapGame::Game* game = CurrentGame();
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
    TapTheGame();
    ASSERT_TRUE(StepUntil([] { return Result() && Result()->IsNextButtonShown(); }));
  }

  testsupport::TempFolder data;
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
  TapTheGame();
  ASSERT_TRUE(StepUntil([] { return Result() != nullptr; }));
  EXPECT_TRUE(CurrentGame()->HasWon());
  EXPECT_EQ(View()->GetLoadingLevelName(), "TapFixture_2");  // loading behind the result screen
  ASSERT_TRUE(StepUntil([] { return Result() && Result()->IsNextButtonShown(); }));
  EXPECT_EQ(CurrentLevel(), "TapFixture_1");  // still held back

  engine::Rect next = Result()->GetNextButtonScreenRect();
  ASSERT_GT(next.width, 0);
  Tap({next.x + next.width / 2, next.y + next.height / 2});
  ASSERT_TRUE(StepUntil([this] { return PlayingLevel("TapFixture_2") && !Result(); }));
  EXPECT_EQ(Begins(), (std::vector<bool>{false, false}));
  EXPECT_EQ(engine::SceneManager::GetSceneByName("TapFixture_1"), nullptr);  // the old level is gone
  EXPECT_EQ(versionChecks, 2);  // one for each new level
}

TEST_F(WholeGame, LossReplaysTheSameLevelWithoutAVersionCheck) {
  StartAndReachFirstLevel();
  engine::Ref<TapGame::Game> first = CurrentGame();
  int checksBefore = versionChecks;
  TapGame::Game::Script() = {false};
  TapTheGame();
  ASSERT_TRUE(StepUntil([&first] { return CurrentGame() && CurrentGame() != first.Get() && CurrentGame()->IsRunning(); }));
  EXPECT_EQ(CurrentLevel(), "TapFixture_1");
  EXPECT_EQ(Begins(), (std::vector<bool>{false, true}));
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

  TapTheGame();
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

TEST_F(WholeGame, AnErrorThrownInsideTheStartUpEndsTheRunInsteadOfLeavingTheSplashUp) {
  Launch([] { Boot::Hooks().crossPromoLoadDefaultData = []() -> engine::Routine { throw std::runtime_error("no promotions"); }; });
  ASSERT_TRUE(StepUntil([this] { return world->quitRequested; }));
  EXPECT_FALSE(Boot::Instance()->IsBootLoaded());
  EXPECT_EQ(Boot::StartFailure(), "the start-up stopped on an error before the first level");
  EXPECT_TRUE(log.Contains("no promotions"));
  Boot::ClearStartFailure();
}

// A back-end that takes every connection and never answers: the kernel
// completes the handshake for the listening socket, nobody reads.
class SilentBackEnd {
 public:
  SilentBackEnd() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      ADD_FAILURE() << "cannot listen on the loopback";
    port_ = ntohs(address.sin_port);
  }
  ~SilentBackEnd() {
    if (fd_ >= 0) ::close(fd_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The one test here that waits in real time: the bound on the start-up's
// network waiting is a bound on the real clock.
TEST_F(WholeGame, AHangingBackEndDelaysTheFirstLevelOnlyByTheStartUpsNetworkBound) {
  SilentBackEnd backEnd;
  ASSERT_EQ(Plimsa::GameInfo::OverrideServer(backEnd.Url()), "");
  Launch();
  platform::sdk::Device::SetNetworkReachable(true);
  const auto start = std::chrono::steady_clock::now();
  auto wall = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  auto started = [this] { return PlayingLevel("TapFixture_1") && Boot::Instance()->IsBootLoaded(); };
  while (!started() && wall() < 30) {
    world->Step(FRAME);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Plimsa::GameInfo::ClearServerOverride();
  EXPECT_TRUE(started());
  // Each request alone would wait out five seconds, one after another.
  EXPECT_LT(wall(), 10.0);
  EXPECT_GE(Boot::Instance()->LoadingTime().value_or(0), Boot::MIN_SPLASH_SECONDS) << "the splash keeps its floor";
  EXPECT_TRUE(log.Contains("the time for the network is over"));
  EXPECT_FALSE(Plimsa::SDK::NetworkDeadline().has_value()) << "the bound ends with the start-up";
}

}  // namespace
