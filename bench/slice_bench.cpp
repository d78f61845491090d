// One frame of the busiest slice level (Slice_3: the fastest belt, skewers
// with stoppers) ten seconds into play, with the solver chopping: the belt
// and its spawns, the knife's animator and trigger, cut pieces in flight,
// the end of the belt and the headless render pass. Goal: under 1 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/SliceGame/SliceGame.h"

namespace {

constexpr double DT = 0.02;

struct BusyBelt {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  SliceGame::Game* game = nullptr;

  BusyBelt() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    if (!engine::SceneManager::LoadScene("Slice_3", engine::LoadSceneMode::Additive)) return;
    world->Step(DT);
    game = engine::FindObjectOfType<SliceGame::Game>();
    if (!game) return;
    game->CompleteScore = 1 << 30;  // keep the level running
    game->BeginGame(false);
    if (BaseGame::Solver* solver = BaseGame::CreateSolver("Slice_3", *engine::GameObject::Create("Solver")))
      solver->Begin(game);
    world->Run(500, DT);
  }
  ~BusyBelt() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }
};

void BM_SliceFrame(benchmark::State& state) {
  platform::log::SetConsoleEnabled(false);
  BusyBelt level;
  platform::log::SetConsoleEnabled(true);
  if (!level.game || level.game->HasEnd() || level.game->GetScore() == 0) {
    state.SkipWithError("the level did not load, ended, or nothing was cut");
    return;
  }
  for (auto _ : state) level.world->Step(DT);
  int flying = 0;
  for (engine::Rigidbody* body : engine::FindObjectsOfType<engine::Rigidbody>()) flying += body->isKinematic ? 0 : 1;
  state.counters["foods"] = static_cast<double>(level.game->GetFoods().size());
  state.counters["flying"] = flying;
  state.counters["score"] = level.game->GetScore();
}
BENCHMARK(BM_SliceFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
