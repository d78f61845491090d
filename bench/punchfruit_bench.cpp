// The punch-fruit game on its heaviest shipped level (the most fruits): one
// headless frame just after the punch, while every fruit tumbles as a
// dynamic body, the punch and juice bursts fly and the camera shakes (the
// game, physics, particles, tweens, the gauge's animator and the headless
// render pass; goal under 1 ms).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/PunchFruitGame/PunchFruitGame.h"

namespace {

constexpr double DT = 0.02;
// Frames measured after each burst: the fruits are still in the air, the
// bursts alive and the win (1 s after the burst) not yet declared.
constexpr int BUSY_FRAMES = 30;

size_t FruitCount(const PunchFruitGame::Game& game) {
  return game.tfFood ? game.tfFood->GetGameObject()->GetComponentsInChildren<PunchFruitGame::FoodItem>().size() : 0;
}

std::string HeaviestLevel() {
  std::string level;
  size_t most = 0;
  for (int i = 0; i < engine::SceneManager::SceneCountInBuildSettings(); ++i) {
    const std::string name = std::filesystem::path(engine::SceneManager::GetScenePathByBuildIndex(i)).stem().string();
    if (BaseGame::MiniGameName(name) != "PunchFruit") continue;
    engine::World probe;
    if (!engine::SceneManager::LoadScene(name)) continue;
    const auto* game = engine::FindObjectOfType<PunchFruitGame::Game>();
    if (game && FruitCount(*game) > most) {
      most = FruitCount(*game);
      level = name;
    }
  }
  return level;
}

// A fresh world with the level played up to the burst.
struct BurstingLevel {
  std::unique_ptr<engine::World> world;
  PunchFruitGame::Game* game = nullptr;

  explicit BurstingLevel(const std::string& level) {
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    if (level.empty() || !engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return;
    game = engine::FindObjectOfType<PunchFruitGame::Game>();
    if (!game) return;
    world->Step(DT);
    game->BeginGame(false);
    world->Run(10, DT);
    for (int i = 0; i < game->CompleteScore; ++i) {
      game->isPerfect = true;
      game->OnClickDone();
      world->Run(8, DT);
    }
    // 8 frames after the last tap: the swing and the punch are done, the
    // burst is due in a frame or two.
    world->Run(2, DT);
  }
};

void BM_PunchFruitFrame(benchmark::State& state) {
  const std::string previousRoot = engine::AssetDatabase::Root();
  engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
  platform::log::SetConsoleEnabled(false);
  const std::string level = HeaviestLevel();
  auto busy = std::make_unique<BurstingLevel>(level);
  platform::log::SetConsoleEnabled(true);
  if (!busy->game) {
    engine::AssetDatabase::SetRoot(previousRoot);
    state.SkipWithError("no punch-fruit level to play in the packaged assets");
    return;
  }
  int frame = 0;
  bool stayedBusy = true;
  for (auto _ : state) {
    if (frame++ == BUSY_FRAMES) {
      state.PauseTiming();
      stayedBusy = stayedBusy && busy->game->IsRunning() && busy->game->isComplete;
      busy.reset();
      busy = std::make_unique<BurstingLevel>(level);
      frame = 1;
      state.ResumeTiming();
    }
    busy->world->Step(DT);
  }
  state.SetLabel(level + ", " + std::to_string(FruitCount(*busy->game)) + " fruits");
  if (!stayedBusy) state.SkipWithError("the level ended inside the measured frames");
  busy.reset();
  engine::AssetDatabase::SetRoot(previousRoot);
}
BENCHMARK(BM_PunchFruitFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
