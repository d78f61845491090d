// The pull game. BM_PullFrame: one headless frame of the shipped level with
// the most candies while every compartment but the lowest pours onto the
// candies below (candy contacts with colouring or mixing, falling bodies,
// the game and its items, the headless render pass; goal under 1 ms); the
// level is set up again, outside the timing, once the pour has settled.
// BM_PullSolve: the solver's search of the order of pulls on the level with
// the most sticks, each candidate rehearsed in a scratch world from the
// level's file (goal under 50 ms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/PullGame/PullGame.h"

namespace {

constexpr double DT = 0.02;
constexpr int POUR_FRAMES = 40;  // frames from the pull until the pile rests

// The level with the most candies (or, with `bySticks`, the most sticks).
std::string PickLevel(bool bySticks) {
  std::string level;
  size_t most = 0;
  for (int i = 0; i < engine::SceneManager::SceneCountInBuildSettings(); ++i) {
    const std::string name = std::filesystem::path(engine::SceneManager::GetScenePathByBuildIndex(i)).stem().string();
    if (BaseGame::MiniGameName(name) != "Pull") continue;
    engine::World probe;
    if (!engine::SceneManager::LoadScene(name)) continue;
    size_t count = 0;
    if (bySticks)
      count = engine::FindObjectsOfType<PullGame::StickItem>().size();
    else
      for (PullGame::CandyBoxItem* box : engine::FindObjectsOfType<PullGame::CandyBoxItem>())
        count += static_cast<size_t>(box->numCandy);
    if (count > most) {
      most = count;
      level = name;
    }
  }
  return level;
}

struct Pour {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  PullGame::Game* game = nullptr;
  std::string level;
  int frames = 0;

  explicit Pour(bool bySticks) {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    level = PickLevel(bySticks);
  }
  ~Pour() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }

  // The level loaded, begun and spawned; true when it is ready for pulls.
  bool Ready() {
    game = nullptr;
    world.reset();
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    platform::log::SetConsoleEnabled(false);
    if (!level.empty() && engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive))
      game = engine::FindObjectOfType<PullGame::Game>();
    platform::log::SetConsoleEnabled(true);
    if (!game) return false;
    world->Step(DT);
    game->BeginGame(false);
    for (int f = 0; f < 100 && !game->HasReady(); ++f) world->Step(DT);
    world->Step(DT);
    return game->HasReady();
  }

  // Every stick but the lowest pulled at once.
  bool Start() {
    if (!Ready()) return false;
    const std::vector<PullGame::StickItem*> sticks = game->Sticks();
    float lowest = 1e9f;
    for (PullGame::StickItem* stick : sticks) lowest = std::min(lowest, stick->GetTransform()->GetPosition().y);
    for (PullGame::StickItem* stick : sticks)
      if (stick->GetTransform()->GetPosition().y > lowest) stick->Move(PullGame::StickItem::PULL_DISTANCE + 0.1f);
    frames = 0;
    return true;
  }
};

void BM_PullFrame(benchmark::State& state) {
  Pour pour(false);
  if (!pour.Start()) {
    state.SkipWithError("no pull level to play in the packaged assets");
    return;
  }
  for (auto _ : state) {
    if (pour.frames >= POUR_FRAMES) {
      state.PauseTiming();
      pour.Start();
      state.ResumeTiming();
    }
    pour.world->Step(DT);
    ++pour.frames;
  }
  state.SetLabel(pour.level + ", " + std::to_string(pour.game->Candies().size()) + " candies");
  if (pour.game->HasLost()) state.SkipWithError("the pour lost the level: the frames measured are not the busy ones");
}
BENCHMARK(BM_PullFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PullSolve(benchmark::State& state) {
  Pour pour(true);
  if (!pour.Ready()) {
    state.SkipWithError("no pull level to play in the packaged assets");
    return;
  }
  const std::vector<int> first = PullGame::TopDownOrder(*pour.game);
  const size_t sticks = first.size();
  bool won = true;
  for (auto _ : state) {
    const std::vector<int> order = PullGame::BestOrder(pour.level, pour.game, first);
    benchmark::DoNotOptimize(order.data());
    state.PauseTiming();
    won = won && PullGame::Rehearse(pour.level, pour.game, order).won;
    state.ResumeTiming();
  }
  state.SetLabel(pour.level + ", " + std::to_string(sticks) + " sticks");
  if (!won) state.SkipWithError("the order found does not win");
}
BENCHMARK(BM_PullSolve)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
