// The offline path, the re-check on regaining focus, the start-up's network
// steps, the packaged default itself, and a frame loop that never waits on a
// slow back-end.

#include <algorithm>
#include <set>

#include "tests/src/services/services_test_env.h"

using Plimsa::SDK::RemoteConfig;

namespace {

RemoteConfig& Config() { return RemoteConfig::Instance(); }

// The mini-game of a level name: the part before its last "_".
std::string GameOf(const std::string& level) { return level.substr(0, level.rfind('_')); }

}  // namespace

class RemoteConfigOffline : public ServicesTest {};

TEST_F(RemoteConfigOffline, LoadsTheCacheUnlessForcedOrMissing) {
  struct Case {
    bool cache;
    bool force;
    const char* expected;
  };
  for (const Case& c : {Case{true, false, "cached"}, Case{true, true, PACKAGED_ID}, Case{false, false, PACKAGED_ID}}) {
    SCOPED_TRACE(std::string("cache ") + (c.cache ? "present" : "missing") + (c.force ? ", forced" : ""));
    delivered.clear();
    Utils::DeleteSaveFile("save.bin");
    if (c.cache) PresetCache("cached", Url("files/config/a.json"), "1");

    Run(Config().LoadOfflineConfig(Collect(), c.force));

    EXPECT_EQ(DeliveredIds(), std::vector<std::string>{c.expected});
    EXPECT_EQ(CachedId(), c.expected) << "the default replaces the cache it was chosen over";
    EXPECT_EQ(server.Requests().size(), 0u);
  }
}

TEST_F(RemoteConfigOffline, ThePackagedDefaultListsEveryLevelInterleavedAndKeepsTheRecordDefaults) {
  Run(Config().LoadOfflineConfig(Collect(), true));
  ASSERT_EQ(delivered.size(), 1u);
  const Plimsa::GameConfig& packaged = delivered[0];
  ASSERT_TRUE(packaged.levelsData.has_value());
  const std::vector<std::string>& levels = *packaged.levelsData;
  std::set<std::string> unique(levels.begin(), levels.end());
  EXPECT_EQ(unique.size(), levels.size()) << "no level twice";
  // Every level scene packaged is listed, and nothing else.
  EXPECT_EQ(unique, testsupport::LevelScenes(platform::fs::AssetsPath() + "/scenes"));
  std::map<std::string, int> perGame;
  int repeats = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    ++perGame[GameOf(levels[i])];
    if (i > 0 && GameOf(levels[i]) == GameOf(levels[i - 1])) ++repeats;
  }
  // The largest game's levels need one of another game between each two of
  // them; where the others are too few, neighbours must share a game. The
  // list reaches that least.
  int largest = 0;
  for (const auto& [game, count] : perGame) largest = std::max(largest, count);
  EXPECT_EQ(repeats, std::max(0, largest - 1 - (static_cast<int>(levels.size()) - largest)));
  EXPECT_TRUE(packaged.adsFrequencyDef.has_value());
  EXPECT_EQ(packaged.attMinLevel, 2);
  EXPECT_EQ(packaged.discordLink, Plimsa::GameConfig::DEFAULT_DISCORD_LINK);
}

TEST_F(RemoteConfigOffline, AMissingPackagedDefaultDeliversNothingAndSaysWhy) {
  TempFolder emptyAssets;
  platform::fs::SetAssetsPath(emptyAssets.Path());
  Run(Config().LoadOfflineConfig(Collect(), true));
  platform::fs::SetAssetsPath("");
  EXPECT_TRUE(delivered.empty());
  EXPECT_TRUE(log.Contains("Config/data.bin"));
}

TEST_F(RemoteConfigOffline, CheckingForANewConfigAsksOnlyUntilTheBackEndAnswered) {
  SetFault("endpoints", "game/config", {{"status", 500}});
  Run(Config().StartCheckingNewConfig(gameInfo, Collect()));
  EXPECT_EQ(server.Count("/game/config"), 1);
  EXPECT_FALSE(Config().IsOnlineConfigLoaded());

  SetFault("endpoints", "game/config", nullptr);
  Run(Config().StartCheckingNewConfig(gameInfo, Collect()));
  EXPECT_EQ(server.Count("/game/config"), 2);
  EXPECT_TRUE(Config().IsOnlineConfigLoaded());

  Run(Config().StartCheckingNewConfig(gameInfo, Collect()));
  EXPECT_EQ(server.Count("/game/config"), 2) << "answered once: no more checks in this run";
  EXPECT_EQ(DeliveredIds(), (std::vector<std::string>{PACKAGED_ID, "online-a"}));
}

TEST_F(RemoteConfigOffline, StartupRequestsAuthenticateThenConfigureOnline) {
  Run(Plimsa::SDK::RunStartupRequests(gameInfo, Collect()));

  auto seen = server.Requests();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].path, "/player/auth/v2");
  EXPECT_EQ(seen[0].tokenName, "plimsaToken");
  EXPECT_EQ(seen[1].path, "/game/config");
  EXPECT_EQ(DeliveredIds(), std::vector<std::string>{"online-a"});
  EXPECT_EQ(CachedId(), "online-a");
  EXPECT_TRUE(Plimsa::SDK::DeviceInfo::Instance().IsInitialized());
}

TEST_F(RemoteConfigOffline, StartupRequestsOfflineSendNothing) {
  struct Case {
    const char* storedBuild;
    const char* expected;
  };
  for (const Case& c : {Case{"1", "cached"}, Case{"0", PACKAGED_ID}}) {
    SCOPED_TRACE(std::string("stored build ") + c.storedBuild);
    FreshLaunch(data.Path());
    platform::sdk::Device::SetNetworkReachable(false);
    delivered.clear();
    PresetCache("cached", "", c.storedBuild);

    Run(Plimsa::SDK::RunStartupRequests(gameInfo, Collect()));

    EXPECT_EQ(DeliveredIds(), std::vector<std::string>{c.expected});
    EXPECT_TRUE(server.Requests().empty());
  }
}

TEST_F(RemoteConfigOffline, FramesKeepComingWhileTheBackEndTakesThreeSeconds) {
  // Real time in this one: each frame advances by the time it really took.
  SetFault("endpoints", "game/config", {{"delayMs", 3000}});
  engine::RoutineHandle handle = engine::StartGlobalRoutine(Config().StartLoadingConfig(gameInfo, Collect()));

  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  auto last = start;
  double longest = 0;
  int frames = 0;
  while (handle.IsRunning() && Clock::now() - start < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    std::size_t deliveredBefore = delivered.size();
    auto before = Clock::now();
    world.Step(std::chrono::duration<double>(before - last).count());
    auto after = Clock::now();
    // The frame that delivers also writes the cache to the disk (synced, so
    // it survives a crash): that is the answer being used, not waited for.
    if (delivered.size() == deliveredBefore) longest = std::max(longest, std::chrono::duration<double>(after - before).count());
    last = before;
    ++frames;
  }
  double total = std::chrono::duration<double>(Clock::now() - start).count();

  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(DeliveredIds(), std::vector<std::string>{"online-a"});
  EXPECT_GE(total, 3.0);
  EXPECT_GT(frames, 100);
  EXPECT_LT(longest, 0.020) << "a frame waited on the network";
}
