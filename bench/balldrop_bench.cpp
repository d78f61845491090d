// One frame of a running ball-drop level with 40 balls resting in the jar:
// the game and its items, the physics step with its contact walk, input,
// the hint's animator and the headless render pass. Goal: under 1 ms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/BallDropGame/BallDropGame.h"

namespace {

constexpr double DT = 0.02;
constexpr int BALLS = 40;

// BallDrop_1 begun and topped up with balls until 40 of them rest in the jar
// without fusing: balls that touch a ball of their own level fuse, so the
// pile is refilled in rounds until a whole round passes without a fusion.
struct RestingLevel {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  BallDropGame::Game* game = nullptr;
  int resting = 0;

  // Dropped balls still inside the jar (its inside spans x -3.8..3.8 above
  // the floor at local y -8.5).
  static int FreeBalls() {
    int n = 0;
    for (BallDropGame::BallItem* ball : engine::FindObjectsOfType<BallDropGame::BallItem>()) {
      const engine::Vector3 p = ball->GetTransform()->GetLocalPosition();
      n += !ball->IsHeld() && !ball->IsDeleted() && std::abs(p.x) < 3.8f && p.y > -8.6f ? 1 : 0;
    }
    return n;
  }

  RestingLevel() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    if (!engine::SceneManager::LoadScene("BallDrop_1", engine::LoadSceneMode::Additive)) return;
    world->Step(DT);
    game = engine::FindObjectOfType<BallDropGame::Game>();
    if (!game) return;
    game->CompleteScore = 1 << 30;  // the refill scores; keep the level running
    game->BeginGame(false);
    int next = 0;
    for (int round = 0; round < 40; ++round) {
      const int before = FreeBalls();
      if (before == BALLS && round > 0) break;
      for (int i = before; i < BALLS && i < before + 8; ++i, ++next) {
        engine::GameObject* o = engine::Instantiate(game->ballTemplate.Get(), game->tfBallPosition.Get());
        o->GetTransform()->SetLocalPosition({-2.8f + 0.8f * static_cast<float>(i - before), -0.8f, 0.0f});
        auto* ball = o->GetComponent<BallDropGame::BallItem>();
        ball->OnSetupBallID((next * 7) % 4, nullptr);
        game->AddObject(ball);
        ball->OnDrop();
      }
      world->Run(150, DT);
    }
    resting = FreeBalls();
  }
  ~RestingLevel() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }
};

void BM_BallDropFrame(benchmark::State& state) {
  platform::log::SetConsoleEnabled(false);
  RestingLevel level;
  platform::log::SetConsoleEnabled(true);
  if (!level.game || level.resting != BALLS) {
    state.SkipWithError("the level did not load or its balls did not come to rest");
    return;
  }
  for (auto _ : state) level.world->Step(DT);
  int awake = 0;
  for (engine::Rigidbody* body : engine::FindObjectsOfType<engine::Rigidbody>()) awake += body->IsSleeping() ? 0 : 1;
  state.counters["balls"] = level.resting;
  state.counters["awake"] = awake;
}
BENCHMARK(BM_BallDropFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
