// The pieces game on its fullest shipped level: one headless frame while
// the player swipes the tray back and forth between two filled slots with a
// piece hanging over it (a real drag event each frame, the tray's turn
// tween, the hanging piece's animator, the game and its items, input and the
// headless render pass; goal under 1 ms). The solver steers from the live
// scene and searches nothing, so it has no solve benchmark.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/PiecesGame/PiecesGame.h"

namespace {

constexpr double DT = 0.02;

std::string FullestLevel() {
  std::string level;
  size_t pieces = 0;
  for (int i = 0; i < engine::SceneManager::SceneCountInBuildSettings(); ++i) {
    const std::string name = std::filesystem::path(engine::SceneManager::GetScenePathByBuildIndex(i)).stem().string();
    if (BaseGame::MiniGameName(name) != "Pieces") continue;
    engine::World probe;
    if (!engine::SceneManager::LoadScene(name)) continue;
    const size_t count = engine::FindObjectsOfType<PiecesGame::PieItem>().size();
    if (count > pieces) {
      pieces = count;
      level = name;
    }
  }
  return level;
}

struct BusyTray {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  PiecesGame::Game* game = nullptr;
  std::string level;
  float x = 0.5f, step = 0;
  int turns = 0;
  int trayTurns = 0;  // turns the game made of the swipes

  BusyTray() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    platform::log::SetConsoleEnabled(false);
    level = FullestLevel();
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    if (!level.empty() && engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive))
      game = engine::FindObjectOfType<PiecesGame::Game>();
    platform::log::SetConsoleEnabled(true);
    if (!game) return;
    world->Step(DT);
    game->BeginGame(false);
    world->Run(10, DT);  // the first piece hangs
    step = game->DETALMOVING * 1.1f;
    engine::InputSystem::Current().InjectPointerDown(0, Screen(x));
    world->Step(DT);
  }
  ~BusyTray() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }

  // Where world x on the drag surface shows on screen.
  engine::Vector2 Screen(float worldX) const {
    const engine::Vector3 surface = game->tfPieDrop->GetPosition() + engine::Vector3(worldX, 1.0f, 3.0f);
    const engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(surface);
    return {p.x, p.y};
  }

  // One frame with a drag event one slot right, then one slot left.
  void Swipe() {
    x += (turns++ % 2 == 0) ? step : -step;
    const int before = game->currentPos;
    engine::InputSystem::Current().InjectPointerMove(0, Screen(x));
    world->Step(DT);
    if (game->currentPos != before) ++trayTurns;
  }
};

void BM_PiecesFrame(benchmark::State& state) {
  BusyTray busy;
  if (!busy.game) {
    state.SkipWithError("no pieces level to play in the packaged assets");
    return;
  }
  if (busy.game->PieAt(0) == nullptr || busy.game->PieAt(1) == nullptr) {
    state.SkipWithError("the fullest level has no two filled slots to swipe between");
    return;
  }
  for (auto _ : state) busy.Swipe();
  state.SetLabel(busy.level + ", " + std::to_string(busy.game->listPies.size()) + " pieces, " +
                 std::to_string(busy.trayTurns) + " of " + std::to_string(busy.turns) + " swipes turned");
  if (!busy.game->AcceptsTurns()) state.SkipWithError("the piece dropped: the tray stopped being busy");
}
BENCHMARK(BM_PiecesFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
