// The donut-colour game: one frame of its heaviest level at its busiest,
// and the solver's breadth-first search on its hardest level.
// Goals: under 1 ms a frame, under 50 ms a solve.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/DonutColorGame/DonutColorGame.h"

namespace {

constexpr double DT = 0.02;

int DonutCount(const DonutColorGame::Board& board) {
  int donuts = 0;
  for (const auto& peg : board.Pegs()) donuts += static_cast<int>(peg.size());
  return donuts;
}

// The shipped level with the most donuts, more pegs breaking a tie.
std::string HeaviestLevel() {
  std::string heaviest;
  int best = 0;
  for (int i = 0; i < engine::SceneManager::SceneCountInBuildSettings(); ++i) {
    const std::string name = std::filesystem::path(engine::SceneManager::GetScenePathByBuildIndex(i)).stem().string();
    if (BaseGame::MiniGameName(name) != "DonutColor") continue;
    // Scoped to one pass, so every candidate is loaded into a world of its own that is gone before
    // the next is tried.
    engine::World world;
    if (!engine::SceneManager::LoadScene(name)) continue;
    const auto* game = engine::FindObjectOfType<DonutColorGame::Game>();
    if (!game) continue;
    const DonutColorGame::Board board = game->GetBoard();
    // Donuts outweigh pegs as long as a board has fewer than 100 pegs: 12 donuts on 5 pegs weigh
    // 1205, ahead of 12 on 4 (1204) and 11 on 9 (1109).
    const int weight = DonutCount(board) * 100 + board.PegCount();
    // The strict comparison keeps the earliest of equal levels. If nothing weighs more than 0, the
    // name stays empty, and callers must check for that.
    if (weight > best) best = weight, heaviest = name;
  }
  return heaviest;
}

// The heaviest level begun, every peg's success effect sparkling (as in the
// win sequence) and a donut lifted and wobbling above its peg.
struct BusyLevel {
  // Member initialisers run before the constructor body, so this holds the old root by the time
  // SetRoot replaces it.
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  DonutColorGame::Game* game = nullptr;
  std::string level;

  BusyLevel() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    level = HeaviestLevel();
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    // Returning here leaves game null, which BM_DonutColorFrame checks before it times anything.
    if (level.empty() || !engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return;
    world->Step(DT);
    game = engine::FindObjectOfType<DonutColorGame::Game>();
    if (!game) return;
    game->BeginGame(false);
    for (int i = 0; i < game->BobCount(); ++i) game->GetBob(i)->OnShowEffect(true);
    // Taps the pegs in order and stops at the first tap that leaves a donut active, so no later
    // tap can act on the lifted donut.
    for (int i = 0; i < game->BobCount() && !game->activeDonut; ++i) game->OnTapID(i);
    // 20 steps of 0.02 s let 0.4 s of game time pass before the first timed frame.
    world->Run(20, DT);
  }
  ~BusyLevel() {
    // Members are destroyed only after this body ends, so the explicit reset is what makes the
    // world go while its asset root is still set.
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }
};

void BM_DonutColorFrame(benchmark::State& state) {
  platform::log::SetConsoleEnabled(false);
  // The library calls this function afresh for each repetition, so each one builds its own level
  // from the same seed.
  BusyLevel busy;
  platform::log::SetConsoleEnabled(true);
  if (!busy.game || !busy.game->activeDonut) {
    state.SkipWithError("the donut level did not load or no donut could be lifted");
    return;
  }
  for (auto _ : state) busy.world->Step(DT);
  state.SetLabel(busy.level);
}
BENCHMARK(BM_DonutColorFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DonutColorSolve(benchmark::State& state) {
  const std::string previousRoot = engine::AssetDatabase::Root();
  engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
  const std::string level = HeaviestLevel();
  engine::World world;
  if (!level.empty()) engine::SceneManager::LoadScene(level);
  const auto* game = engine::FindObjectOfType<DonutColorGame::Game>();
  // A null game covers both an empty level name and a failed load. The root is put back by hand on
  // this path too, as no destructor does it here.
  if (!game) {
    engine::AssetDatabase::SetRoot(previousRoot);
    state.SkipWithError("no donut level in the packaged assets");
    return;
  }
  // Taken once, so every iteration searches from the same starting position.
  const DonutColorGame::Board board = game->GetBoard();
  size_t moves = 0;
  for (auto _ : state) {
    auto solution = DonutColorGame::FindWinningMoves(board, game->totalColor);
    // No solution and an empty one both count as 0 moves, and the check after the loop reports
    // either as an error.
    moves = solution ? solution->size() : 0;
    benchmark::DoNotOptimize(solution);
  }
  state.SetLabel(level + ", " + std::to_string(board.PegCount()) + " pegs, " + std::to_string(DonutCount(board)) +
                 " donuts, " + std::to_string(moves) + " moves");
  if (moves == 0) state.SkipWithError("the hardest level has no winning sequence");
  engine::AssetDatabase::SetRoot(previousRoot);
}
BENCHMARK(BM_DonutColorSolve)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
