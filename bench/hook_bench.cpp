// The hook game on its busiest shipped level (the most rings): one headless
// frame while the finger rocks the track back and forth about its centre (a
// real drag event each frame, the turn, every threaded ring sliding and
// placed on the wire, the physics step, input and the headless render pass;
// goal under 1 ms). The solver steers from the live scene and searches
// nothing, so it has no solve benchmark.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/HookGame/HookGame.h"

namespace {

constexpr double DT = 0.02;

std::string BusiestLevel() {
  std::string level;
  int rings = 0;
  for (const std::string& name : BaseGame::LevelsOf("Hook")) {
    engine::World probe;
    if (!engine::SceneManager::LoadScene(name)) continue;
    probe.Step(DT);
    const HookGame::Game* game = engine::FindObjectOfType<HookGame::Game>();
    if (game && game->ringCount > rings) {
      rings = game->ringCount;
      level = name;
    }
  }
  return level;
}

struct RockingTrack {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  HookGame::Game* game = nullptr;
  std::string level;
  float finger = 1.2f;
  int frames = 0;

  RockingTrack() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    platform::log::SetConsoleEnabled(false);
    level = BusiestLevel();
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    if (!level.empty() && engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive))
      game = engine::FindObjectOfType<HookGame::Game>();
    platform::log::SetConsoleEnabled(true);
    if (!game) return;
    world->Step(DT);
    game->BeginGame(false);
    engine::InputSystem::Current().InjectPointerDown(0, Screen(finger));
    world->Step(DT);
    for (int i = 0; i < 4; ++i) Rock();  // past the drag threshold
  }
  ~RockingTrack() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }

  // Where the finger at `angle` about the centre shows on screen.
  engine::Vector2 Screen(float angle) const {
    const engine::Vector3 at = game->Pivot() + 2.4f * engine::Vector3{std::cos(angle), std::sin(angle), 0.0f};
    const engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(at);
    return {p.x, p.y};
  }

  // One frame with the finger a tenth of a radian along, turning back every
  // six frames so the rings rock on the wire instead of running off.
  void Rock() {
    finger += ((frames++ / 6) % 2 == 0) ? 0.1f : -0.1f;
    engine::InputSystem::Current().InjectPointerMove(0, Screen(finger));
    world->Step(DT);
  }
};

void BM_HookFrame(benchmark::State& state) {
  RockingTrack busy;
  if (!busy.game) {
    state.SkipWithError("no hook level to play in the packaged assets");
    return;
  }
  if (!busy.game->isDragging) {
    state.SkipWithError("the drag on the touch zone did not begin");
    return;
  }
  for (auto _ : state) busy.Rock();
  state.SetLabel(busy.level + ", " + std::to_string(busy.game->ThreadedRings().size()) + " of " +
                 std::to_string(busy.game->ringCount) + " rings still on the wire");
  if (busy.game->ThreadedRings().empty()) state.SkipWithError("every ring ran off: the track stopped being busy");
}
BENCHMARK(BM_HookFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
