// The cream game on its heaviest shipped level (the most slots, then the
// most bands): one headless frame while the player holds a flavour button
// over the last stretch of the cone, with the spiral nearly full and the
// latest dollops still flying and turning into place (the dollop clock, the
// flight tweens and landing-turn routines, the game and its items, input
// and the headless render pass; goal under 1 ms). When the cone fills, a
// fresh copy of the level is poured up to the stretch again with the timer
// paused. The solver steers from the live scene and searches nothing, so it
// has no solve benchmark.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/CreamGame/CreamGame.h"

namespace {

constexpr double DT = 0.02;
// Dollops of the cone measured: the stretch before the cone is full.
constexpr int STRETCH = 30;

std::string HeaviestLevel() {
  std::string level;
  size_t best = 0;
  for (int i = 0; i < engine::SceneManager::SceneCountInBuildSettings(); ++i) {
    const std::string name = std::filesystem::path(engine::SceneManager::GetScenePathByBuildIndex(i)).stem().string();
    if (BaseGame::MiniGameName(name) != "Cream") continue;
    engine::World probe;
    if (!engine::SceneManager::LoadScene(name)) continue;
    auto* game = engine::FindObjectOfType<CreamGame::Game>();
    if (!game) continue;
    const size_t weight = static_cast<size_t>(game->SlotCount()) * 100 + game->_listPercent.size();
    if (weight > best) {
      best = weight;
      level = name;
    }
  }
  return level;
}

struct BusyCone {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  CreamGame::Game* game = nullptr;
  std::string level;
  int refills = 0;

  BusyCone() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    platform::log::SetConsoleEnabled(false);
    level = HeaviestLevel();
    Refill();
    platform::log::SetConsoleEnabled(true);
  }
  ~BusyCone() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }

  // A fresh level, its first button held down to the stretch.
  void Refill() {
    game = nullptr;
    world.reset();
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    if (level.empty() || !engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return;
    game = engine::FindObjectOfType<CreamGame::Game>();
    if (!game) return;
    world->Step(DT);
    game->BeginGame(false);
    const std::vector<CreamGame::ButtomItem*> buttons = game->Buttons();
    if (buttons.empty()) {
      game = nullptr;
      return;
    }
    const engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(buttons.front()->display->GetTransform()->GetPosition());
    engine::InputSystem::Current().InjectPointerDown(0, {p.x, p.y});
    const int until = game->SlotCount() - STRETCH;
    for (int i = 0; i < 100000 && game->currentPos < until; ++i) world->Step(DT);
    ++refills;
  }

  bool Busy() const { return game && game->isHold && !game->isChecking && game->currentPos < game->SlotCount(); }
};

void BM_CreamFrame(benchmark::State& state) {
  BusyCone busy;
  if (!busy.Busy()) {
    state.SkipWithError("no cream level to pour in the packaged assets");
    return;
  }
  for (auto _ : state) {
    if (!busy.Busy()) {
      state.PauseTiming();
      busy.Refill();
      state.ResumeTiming();
      if (!busy.Busy()) {
        state.SkipWithError("a refilled cone stopped pouring");
        break;
      }
    }
    busy.world->Step(DT);
  }
  if (busy.game)
    state.SetLabel(busy.level + ", " + std::to_string(busy.game->SlotCount()) + " slots, " +
                   std::to_string(busy.refills) + " cones poured");
}
BENCHMARK(BM_CreamFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
