// One frame of Snack_3 at its busiest: its items in the air at once over
// the field (seven at the start, all fourteen once the timer dropped the
// rest; none ever lands), the character steered by the solver (its per-frame choice
// included), the physics step, the follow camera, the animators and the
// headless render pass. Goal: under 1 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/SnackGame/SnackGame.h"

namespace {

constexpr double DT = 0.02;
constexpr int IN_THE_AIR = 7;
// Frames between two lifts of the items: short of the fall, so none lands.
constexpr int LIFT_EVERY = 20;

struct BusyLevel {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  SnackGame::Game* game = nullptr;

  BusyLevel() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    if (!engine::SceneManager::LoadScene("Snack_3", engine::LoadSceneMode::Additive)) return;
    world->Step(DT);
    game = engine::FindObjectOfType<SnackGame::Game>();
    if (!game) return;
    game->BeginGame(false);
    game->StartPlaying();
    // Six now and the timer's first drop in the next frame.
    for (int i = 0; i < IN_THE_AIR - 1; ++i) game->DropNext();
    engine::GameObject* host = engine::GameObject::Create("Solver", game->GetTransform());
    if (BaseGame::Solver* solver = BaseGame::CreateSolver("Snack_3", *host)) solver->Begin(game);
    world->Step(DT);
  }
  ~BusyLevel() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }

  // Every item back high over the field, at rest.
  int Lift() {
    int n = 0;
    for (SnackGame::DropItem* item : engine::FindObjectsOfType<SnackGame::DropItem>()) {
      engine::Vector3 p = item->GetTransform()->GetPosition();
      item->GetTransform()->SetPosition({p.x, 12.0f, p.z});
      if (auto* body = item->GetComponent<engine::Rigidbody>()) body->SetVelocity({0, 0, 0});
      ++n;
    }
    return n;
  }
};

void BM_SnackFrame(benchmark::State& state) {
  platform::log::SetConsoleEnabled(false);
  BusyLevel level;
  platform::log::SetConsoleEnabled(true);
  if (!level.game || level.Lift() < IN_THE_AIR) {
    state.SkipWithError("the level did not load or did not drop its items");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    if (++frame % LIFT_EVERY == 0) {
      state.PauseTiming();
      level.Lift();
      state.ResumeTiming();
    }
    level.world->Step(DT);
  }
  state.counters["items"] = level.Lift();
  state.counters["running"] = level.game->IsRunning() ? 1 : 0;
}
BENCHMARK(BM_SnackFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
