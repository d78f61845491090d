// The fruit-forecast game: one frame of its busiest level in full flow (the
// spawner, items falling and landing, their bursts, the solver steering the
// basket through the pointer, the headless render pass), and one plan of the
// solver over a sky full of items. Goals: under 1 ms a frame, under 50 ms a plan.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/FruitForecastGame/FruitForecastGame.h"

namespace {

constexpr double DT = 0.02;

struct FlowingLevel {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  FruitForcecastGame::Game* game = nullptr;

  FlowingLevel() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    if (!engine::SceneManager::LoadScene("FruitForecast_3", engine::LoadSceneMode::Additive)) return;
    world->Step(DT);
    game = engine::FindObjectOfType<FruitForcecastGame::Game>();
    if (!game) return;
    game->CompleteScore = 1 << 30;  // keep it running
    game->BeginGame(false);
    engine::GameObject* bot = engine::GameObject::Create("Bot", game->GetTransform());
    if (BaseGame::Solver* solver = BaseGame::CreateSolver("FruitForecast_3", *bot)) solver->Begin(game);
    world->Run(300, DT);  // items in the air, on the ground and in bursts
  }
  ~FlowingLevel() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }
};

void BM_FruitForecastFrame(benchmark::State& state) {
  platform::log::SetConsoleEnabled(false);
  FlowingLevel level;
  platform::log::SetConsoleEnabled(true);
  if (!level.game) {
    state.SkipWithError("the level did not load");
    return;
  }
  for (auto _ : state) level.world->Step(DT);
  state.counters["items"] = static_cast<double>(engine::FindObjectsOfType<FruitForcecastGame::DropItem>().size());
}
BENCHMARK(BM_FruitForecastFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FruitForecastSolve(benchmark::State& state) {
  using Solver = FruitForcecastGame::Solver;
  Solver::Basket basket;
  basket.minX = -0.8f;
  basket.maxX = 0.8f;
  basket.halfOpening = 0.34f;
  basket.top = -1.5f;
  basket.bottom = -1.85f;
  std::vector<Solver::Fall> falls;
  for (int i = 0; i < 10; ++i) {
    Solver::Fall f;
    f.x = -1.05f + 0.23f * static_cast<float>(i);
    f.radius = 0.16f;
    f.enter = 0.15f * static_cast<float>(i);
    f.leave = f.enter + 0.12f;
    f.poop = i % 2 == 1;
    falls.push_back(f);
  }
  for (auto _ : state) benchmark::DoNotOptimize(Solver::Plan(basket, 0.0f, falls, 4.5f));
}
BENCHMARK(BM_FruitForecastSolve)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
