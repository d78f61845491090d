// The popcorn game on its hardest level at its busiest moment: the
// container filled by the solver up to its lines, the popper held, two
// pieces popping every fourth frame and falling onto the heap (the physics
// step with every piece, the line triggers, the game and its items, the
// HUD's animator and the headless render pass; goal under 1 ms). Outside
// the timing, the newest pieces are taken away again so the heap stays the
// same size, and the countdown is cancelled so the level keeps running. The
// solver steers from the live lines and searches nothing, so it has no solve
// benchmark.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/PopCornGame/PopCornGame.h"

namespace {

constexpr double DT = 0.02;
constexpr int TRIM_EVERY = 25;  // frames between two trims of the heap

struct BusyPopper {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  PopCornGame::Game* game = nullptr;
  std::string level;
  size_t heap = 0;
  int frames = 0;

  BusyPopper() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    platform::log::SetConsoleEnabled(false);
    // The last level is the hardest: the most lines and the most pieces.
    const std::vector<std::string> levels = BaseGame::LevelsOf("PopCorn");
    if (!levels.empty()) level = levels.back();
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    if (!level.empty() && engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive))
      game = engine::FindObjectOfType<PopCornGame::Game>();
    if (!game) {
      platform::log::SetConsoleEnabled(true);
      return;
    }
    world->Step(DT);
    game->BeginGame(false);
    engine::GameObject* bot = engine::GameObject::Create("Bot", game->GetTransform());
    if (BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot)) solver->Begin(game);
    // Filled: the countdown has run for a second, so the heap, not the
    // stream, keeps the lines lit.
    for (int i = 0, checking = 0; i < 60 * 50 && checking < 50 && game->IsRunning(); ++i) {
      world->Step(DT);
      checking = game->IsChecking() ? checking + 1 : 0;
    }
    engine::Destroy(bot);
    game->SetCancel();
    world->Step(DT);
    heap = Pieces().size();
    game->OnClickMe();
    platform::log::SetConsoleEnabled(true);
  }
  ~BusyPopper() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }

  std::vector<PopCornGame::PopCornItem*> Pieces() const {
    std::vector<PopCornGame::PopCornItem*> pieces;
    for (const engine::Ref<PopCornGame::GameItem>& item : game->GetGameItems())
      if (auto* piece = dynamic_cast<PopCornGame::PopCornItem*>(item.Get()); piece && !piece->IsDeleted())
        pieces.push_back(piece);
    return pieces;
  }
  // The pieces popped since the last trim leave; the countdown stops.
  void Trim() {
    std::vector<PopCornGame::PopCornItem*> pieces = Pieces();
    for (size_t i = heap; i < pieces.size(); ++i) pieces[i]->Delete();
    game->SetCancel();
  }
};

void BM_PopCornFrame(benchmark::State& state) {
  BusyPopper busy;
  if (!busy.game || busy.heap == 0) {
    state.SkipWithError("no popcorn level with a heap to play in the packaged assets");
    return;
  }
  for (auto _ : state) {
    busy.world->Step(DT);
    if (++busy.frames % TRIM_EVERY == 0) {
      state.PauseTiming();
      busy.Trim();
      state.ResumeTiming();
    }
  }
  state.SetLabel(busy.level + ", " + std::to_string(busy.heap) + " pieces in the heap");
  if (!busy.game->IsRunning()) state.SkipWithError("the level ended: the heap stopped being busy");
}
BENCHMARK(BM_PopCornFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
