// The sandwich solver's breadth-first search on the hardest shipped level.
// Goal: under 50 ms per solve (median of the repetitions).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/SandwichGame/SandwichGame.h"

namespace {

// The shipped sandwich level with the most stacks.
std::string HardestSandwichLevel(int& stacks) {
  std::string hardest;
  // The out parameter doubles as the running maximum, so it must start at zero; if no level loads
  // with at least one stack, the name stays empty.
  stacks = 0;
  for (int i = 0; i < engine::SceneManager::SceneCountInBuildSettings(); ++i) {
    const std::string name = std::filesystem::path(engine::SceneManager::GetScenePathByBuildIndex(i)).stem().string();
    if (BaseGame::MiniGameName(name) != "Sandwich") continue;
    // A new world for each candidate, destroyed at the end of the pass, so the stacks of one level
    // are not counted with the next.
    engine::World world;
    if (!engine::SceneManager::LoadScene(name)) continue;
    // Before the game begins, its items are the stacks it made.
    const auto* game = engine::FindObjectOfType<SandwichGame::Game>();
    // Strictly greater, so the first of equal levels wins: counts of 5, 8 and 8 pick the second.
    if (game && static_cast<int>(game->GetGameItems().size()) > stacks) {
      stacks = static_cast<int>(game->GetGameItems().size());
      hardest = name;
    }
  }
  return hardest;
}

void BM_SandwichSolve(benchmark::State& state) {
  const std::string previousRoot = engine::AssetDatabase::Root();
  engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
  int stacks = 0;
  const std::string level = HardestSandwichLevel(stacks);
  engine::World world;
  if (!level.empty()) engine::SceneManager::LoadScene(level);
  const auto* game = engine::FindObjectOfType<SandwichGame::Game>();
  if (!game) {
    engine::AssetDatabase::SetRoot(previousRoot);
    state.SkipWithError("no sandwich level in the packaged assets");
    return;
  }
  // Taken once, before the timed loop and without stepping the world, so each iteration searches
  // the same starting layout and only the search is timed.
  const SandwichGame::Board board = SandwichGame::Board::FromGame(*game);
  size_t flips = 0;
  for (auto _ : state) {
    auto solution = SandwichGame::FindWinningFlips(board);
    // No solution and an empty one both become 0, which is reported as an error after the loop.
    flips = solution ? solution->size() : 0;
    benchmark::DoNotOptimize(solution);
  }
  state.SetLabel(level + ", " + std::to_string(stacks) + " stacks, " + std::to_string(flips) + " flips");
  if (flips == 0) state.SkipWithError("the hardest level has no winning sequence");
  engine::AssetDatabase::SetRoot(previousRoot);
}
BENCHMARK(BM_SandwichSolve)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
