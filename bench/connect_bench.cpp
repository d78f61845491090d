// The connect game on its biggest shipped level: one headless frame while a
// tile is selected and a cleared path flashes (every tile's animator, the
// path glows and sparkles, the clear bursts, the game and its items, input
// and the headless render pass; goal under 1 ms), and the solver's search
// over pair orders on that board (goal under 50 ms).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/ConnectGame/ConnectGame.h"

namespace {

constexpr double DT = 0.02;
// Frames between two flashes of the path: its glow and sparkles last 0.75 s.
constexpr int FLASH_EVERY = 30;

// The shipped connect level with the most cells; each is looked at in a
// world of its own, so call it before making the world that plays.
std::string BiggestLevel() {
  std::string level;
  int cells = 0;
  for (int i = 0; i < engine::SceneManager::SceneCountInBuildSettings(); ++i) {
    const std::string name = std::filesystem::path(engine::SceneManager::GetScenePathByBuildIndex(i)).stem().string();
    if (BaseGame::MiniGameName(name) != "Connect") continue;
    engine::World probe;
    if (!engine::SceneManager::LoadScene(name)) continue;
    const auto* game = engine::FindObjectOfType<ConnectGame::Game>();
    if (game && game->Rows() * game->Columns() > cells) {
      cells = game->Rows() * game->Columns();
      level = name;
    }
  }
  return level;
}

// Loads a level into the current world; its game, or null.
ConnectGame::Game* Load(const std::string& level) {
  if (level.empty() || !engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return nullptr;
  return engine::FindObjectOfType<ConnectGame::Game>();
}

struct BusyLevel {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  ConnectGame::Game* game = nullptr;
  std::string level;
  std::vector<ConnectGame::BoardItem*> path;

  BusyLevel() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    platform::log::SetConsoleEnabled(false);
    level = BiggestLevel();
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    game = Load(level);
    platform::log::SetConsoleEnabled(true);
    if (!game) return;
    world->Step(DT);
    game->BeginGame(false);
    // Clear the first two pairs the search plays, then hold a selection.
    const auto order = ConnectGame::FindClearingOrder(ConnectGame::SolverBoard(*game), 3);
    if (!order) {
      game = nullptr;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      game->GetBoardItem((*order)[i].a)->OnClickMe();
      world->Step(DT);
      game->GetBoardItem((*order)[i].b)->OnClickMe();
      world->Step(DT);
    }
    for (const auto& tile : game->GetLineAnim()) path.push_back(tile.Get());
    game->GetBoardItem((*order)[2].a)->OnClickMe();
    world->Run(5, DT);
  }
  ~BusyLevel() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }
};

void BM_ConnectFrame(benchmark::State& state) {
  BusyLevel busy;
  if (!busy.game || busy.path.empty()) {
    state.SkipWithError("no connect level to play in the packaged assets");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % FLASH_EVERY == 0)
      for (ConnectGame::BoardItem* tile : busy.path) tile->ShowLineConnect();
    busy.world->Step(DT);
  }
  state.SetLabel(busy.level + ", " + std::to_string(busy.game->Rows() * busy.game->Columns()) + " tiles");
  if (!busy.game->IsRunning() || !busy.game->GetCurrentBoard()) state.SkipWithError("the level stopped being busy");
}
BENCHMARK(BM_ConnectFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ConnectSolve(benchmark::State& state) {
  const std::string previousRoot = engine::AssetDatabase::Root();
  engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
  const std::string level = BiggestLevel();
  engine::World world;
  const ConnectGame::Game* game = Load(level);
  if (!game) {
    engine::AssetDatabase::SetRoot(previousRoot);
    state.SkipWithError("no connect level in the packaged assets");
    return;
  }
  const ConnectGame::Board board = ConnectGame::SolverBoard(*game);
  size_t visited = 0, pairs = 0;
  for (auto _ : state) {
    auto order = ConnectGame::FindClearingOrder(board, game->CompleteScore, &visited);
    pairs = order ? order->size() : 0;
    benchmark::DoNotOptimize(order);
  }
  state.SetLabel(level + ", " + std::to_string(pairs) + " pairs, " + std::to_string(visited) + " boards searched");
  if (pairs == 0) state.SkipWithError("the hardest level has no winning order");
  engine::AssetDatabase::SetRoot(previousRoot);
}
BENCHMARK(BM_ConnectSolve)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
