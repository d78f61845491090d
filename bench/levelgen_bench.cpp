// The level generator: thirty levels of a game from one seed, drawn, rated,
// ordered and each played to a win in a scratch world, as the tool runs.
// Goal: a few seconds per game (under 5 s).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "tools/levelgen/levelgen.h"

namespace {

void BM_LevelgenThirty(benchmark::State& state, const std::string& game) {
  const levelgen::Generator* generator = levelgen::FindGenerator(game);
  if (!generator) {
    state.SkipWithError(("no generator for " + game).c_str());
    return;
  }
  const std::string previousRoot = engine::AssetDatabase::Root();
  engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
  size_t made = 0;
  for (auto _ : state) {
    const std::vector<levelgen::Level> levels = levelgen::Run(*generator, 30, 1);
    made = levels.size();
    benchmark::DoNotOptimize(levels.data());
  }
  state.SetLabel(game + ", " + std::to_string(made) + " levels");
  if (made != 30) state.SkipWithError("fewer than thirty levels");
  engine::AssetDatabase::SetRoot(previousRoot);
}
BENCHMARK_CAPTURE(BM_LevelgenThirty, Sandwich, std::string("Sandwich"))->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelgenThirty, DonutColor, std::string("DonutColor"))->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
