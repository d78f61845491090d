// Kills a child at random moments while it writes what the player earned
// (the save file, the key-value store, the configuration cache, the stored
// tracking backlog), then reads it back as the next launch would: every
// file must read cleanly and progress must never go back.
//
// DW_KILL_ROUNDS sets the kills per kind (a few by default, for the quick
// suite; `make killtest` asks for a hundred).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "src/core/progression/progression.h"
#include "src/core/settings/settings.h"
#include "src/core/utils/offline_data.h"
#include "src/core/utils/save_game_data.h"
#include "src/core/utils/utils.h"
#include "src/services/remoteconfig/remoteconfig.h"
#include "src/services/tracking/tracking.h"
#include "tests/support/support.h"

namespace {

using Plimsa::SDK::TrackingEvent;
using Plimsa::SDK::TrackingManager;

int Rounds() {
  const char* text = std::getenv("DW_KILL_ROUNDS");
  int rounds = text ? std::atoi(text) : 0;
  return rounds > 0 ? rounds : 5;
}

void Report(int reportFd, int progress) {
  if (::write(reportFd, &progress, sizeof progress) != sizeof progress) ::_exit(2);
}

// The last whole progress report, or `none` without one.
int LastReport(const std::string& reports, int none) {
  if (reports.size() < sizeof(int)) return none;
  int progress = none;
  std::memcpy(&progress, reports.data() + (reports.size() / sizeof(int) - 1) * sizeof(int), sizeof progress);
  return progress;
}

LevelHash LevelNumber(int i) { return {static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull + 1, static_cast<std::uint64_t>(i)}; }

int NumberIn(const std::string& text, const std::string& prefix) {
  if (!text.starts_with(prefix)) return -1;
  return std::atoi(text.c_str() + prefix.size());
}

class KillDuringWrites : public ::testing::Test {
 protected:
  KillDuringWrites() {
    guard.Quiet();
    guard.UseDataFolder(data.Path());
  }

  // One kind of write: the child's endless work (it first reads what is
  // there, as a launch does, then writes ever more progress and reports
  // each step once written), and the parent's read as the next launch,
  // giving the progress found or nullopt when what is there does not read.
  struct Kind {
    std::function<void(int reportFd)> work;
    std::function<std::optional<int>()> relaunch;
  };

  // Runs the rounds and fails on a file that does not read, an error line
  // while reading it, or progress below what the child had confirmed.
  void KillRepeatedly(const char* what, const Kind& kind) {
    unsigned seed = std::random_device{}();
    SCOPED_TRACE(std::string(what) + ", seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    const int rounds = Rounds();
    int kept = 0;  // progress read after the last kill
    int losses = 0;
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      const testsupport::KilledChild child = testsupport::RunAndKill(kind.work, std::chrono::microseconds(delayUs(random)));
      ASSERT_TRUE(child.forked);
      ASSERT_TRUE(child.killed) << "the child ended by itself with " << child.exitStatus;
      const int confirmed = LastReport(child.reports, -1);
      ASSERT_GE(confirmed, kept) << "the child confirmed no progress";

      log.Clear();
      platform::kv::ResetDefault();  // a new launch opens the store anew
      std::optional<int> found = kind.relaunch();
      ASSERT_TRUE(found.has_value()) << "what was written does not read";
      EXPECT_TRUE(log.AtLeast(platform::log::Level::Error).empty()) << "reading it logged an error";
      // The kill may land after a write and before its report, never before a reported write.
      if (*found < confirmed) ++losses;
      EXPECT_GE(*found, confirmed);
      EXPECT_LE(*found, confirmed + 1);
      kept = *found;
    }
    std::printf("[kill] %s: %d kills, %d losses, progress %d\n", what, rounds, losses, kept);
    EXPECT_EQ(losses, 0);
  }

  testsupport::TempFolder data{"dw-kill"};
  testsupport::StateGuard guard;
  engine::World world;
  platform::log::Capture log;
};

TEST_F(KillDuringWrites, SaveFileKeepsEveryCompletedLevel) {
  GameApplication* app = engine::GameObject::Create("GameApplication")->AddComponent<GameApplication>();
  // The levels 0..n-1 as the set a save of n completed levels holds; a
  // torn or mixed file would not be such a prefix.
  auto levelsRead = [app]() -> std::optional<int> {
    app->LoadData();
    int n = static_cast<int>(app->savedLevelHashes.size());
    for (int i = 0; i < n; ++i)
      if (!app->savedLevelHashes.count(LevelNumber(i))) return std::nullopt;
    return n;
  };
  KillRepeatedly(GameApplication::SAVED_FILE_NAME,
                 {[&](int reportFd) {
                    platform::kv::ResetDefault();
                    std::optional<int> n = levelsRead();
                    if (!n) ::_exit(4);
                    for (int i = *n;; ++i) {
                      app->savedLevelHashes.insert(LevelNumber(i));
                      app->SaveData();
                      Report(reportFd, i + 1);
                    }
                  },
                  levelsRead});
}

TEST_F(KillDuringWrites, StoreKeepsThePlayersCurrency) {
  SaveGameData record;
  auto currencyRead = [&record]() -> std::optional<int> {
    record.LoadLocal();
    return record.Currency();
  };
  KillRepeatedly(SaveGameData::SAVE_KEY, {[&](int reportFd) {
                                            platform::kv::ResetDefault();
                                            currencyRead();
                                            for (;;) {
                                              record.AddCurrency(1);
                                              record.SaveLocal();
                                              Report(reportFd, record.Currency());
                                            }
                                          },
                                          currencyRead});
}

TEST_F(KillDuringWrites, ConfigurationCacheStaysWhole) {
  // The cache as the configuration download leaves it: the file, then its
  // address in the store. Both must read, and neither may be older than
  // the last one reported.
  auto cacheRead = []() -> std::optional<int> {
    if (!Utils::IsSaveFileExist(Plimsa::SDK::RemoteConfig::CONFIG_FILE)) return 0;
    int fromFile = -1;
    try {
      fromFile = NumberIn(Utils::LoadFile<Plimsa::GameConfig>(Plimsa::SDK::RemoteConfig::CONFIG_FILE).cfgId, "cfg-");
    } catch (const std::exception&) {
      return std::nullopt;
    }
    int fromStore = NumberIn(OfflineData::GetString(Plimsa::SDK::RemoteConfig::CONFIG_URL_KEY), "http://127.0.0.1/config/");
    // The address is written after the file: it is the same one or one behind.
    if (fromFile < 0 || fromStore < fromFile - 1 || fromStore > fromFile) return std::nullopt;
    return fromFile;
  };
  KillRepeatedly(Plimsa::SDK::RemoteConfig::CONFIG_FILE,
                 {[&](int reportFd) {
                    platform::kv::ResetDefault();
                    std::optional<int> from = cacheRead();
                    if (!from) ::_exit(4);
                    Plimsa::GameConfig config;
                    config.levelsData = std::vector<std::string>(200, "Connect_1");
                    for (int i = *from + 1;; ++i) {
                      config.cfgId = "cfg-" + std::to_string(i);
                      if (!Utils::SaveFile(config, Plimsa::SDK::RemoteConfig::CONFIG_FILE)) ::_exit(3);
                      OfflineData::SetString(Plimsa::SDK::RemoteConfig::CONFIG_URL_KEY,
                                             "http://127.0.0.1/config/" + std::to_string(i));
                      Report(reportFd, i);
                    }
                  },
                  cacheRead});
}

TEST_F(KillDuringWrites, TrackingBacklogKeepsEveryQueuedEvent) {
  // Events carry their number as value; a launch reads the backlog the way
  // the manager does, and it must be numbered without a gap up to the last.
  auto backlogRead = []() -> std::optional<int> {
    if (!Utils::IsSaveFileExist(TrackingManager::TRACKING_SAVE)) return 0;
    std::vector<TrackingEvent> stored;
    try {
      stored = Utils::LoadFile<std::vector<TrackingEvent>>(TrackingManager::TRACKING_SAVE);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    if (stored.empty()) return std::nullopt;  // an empty queue deletes the file instead
    int first = std::atoi(stored.front().value.c_str());
    for (size_t i = 0; i < stored.size(); ++i)
      if (stored[i].value != std::to_string(first + static_cast<int>(i))) return std::nullopt;
    return first + static_cast<int>(stored.size());
  };
  Plimsa::GameInfo info;
  KillRepeatedly(TrackingManager::TRACKING_SAVE,
                 {[&](int reportFd) {
                    platform::kv::ResetDefault();
                    TrackingManager* manager = TrackingManager::Instance();
                    manager->Initialize(info);
                    const std::deque<TrackingEvent>& queue = manager->Queue();
                    int next = queue.empty() ? 0 : std::atoi(queue.back().value.c_str()) + 1;
                    for (;; ++next) {
                      manager->SendEvent("kill_test", std::to_string(next), "1");
                      manager->OnApplicationPause(true);  // the backlog is stored on a pause
                      Report(reportFd, next + 1);
                    }
                  },
                  backlogRead});
}

}  // namespace
