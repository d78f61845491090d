// The catch-them game on its longest shipped level at its busiest: every
// entry but the last dealt with, so the stack stands at its tallest, one
// item swinging down over it and the finger sliding the stack a little each
// frame (a real drag event, the box checks against every stacked item, the
// falling item's fall, the animators, input and the headless render pass;
// goal under 1 ms). The falling item is put back up before it can land, so
// every measured frame is such a frame. The solver steers from the live
// scene and searches nothing, so it has no solve benchmark.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/CatchThemGame/CatchThemGame.h"

namespace {

constexpr double DT = 0.02;

std::string LongestLevel() {
  std::string level;
  size_t entries = 0;
  for (const std::string& name : BaseGame::LevelsOf("CatchThem")) {
    engine::World probe;
    if (!engine::SceneManager::LoadScene(name)) continue;
    const CatchThemGame::Game* game = engine::FindObjectOfType<CatchThemGame::Game>();
    if (game && game->dropItems.size() > entries) {
      entries = game->dropItems.size();
      level = name;
    }
  }
  return level;
}

struct BusyStack {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  CatchThemGame::Game* game = nullptr;
  std::string level;
  engine::Vector3 finger{0, 0, 0};
  int frames = 0;

  BusyStack() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    platform::log::SetConsoleEnabled(false);
    level = LongestLevel();
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    if (!level.empty() && engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive))
      game = engine::FindObjectOfType<CatchThemGame::Game>();
    platform::log::SetConsoleEnabled(true);
    if (!game) return;
    world->Step(DT);
    game->BeginGame(false);
    CatchThemGame::Stack* stack = game->stack.Get();
    const engine::Vector2 press = Screen(0.0f);
    engine::InputSystem::Current().InjectPointerDown(0, press);
    world->Step(DT);
    // Deal with every entry but the last by hand: good ones onto the top,
    // harmful ones past the stack's side to the floor.
    while (game->IsRunning() && game->itemIndex + 1 < static_cast<int>(game->dropItems.size())) {
      CatchThemGame::StackItem* f = game->stackItem.Get();
      if (!f || !stack) break;
      const CatchThemGame::StackItem* top = stack->Top();
      float left = 0, right = 0;
      stack->Extent(left, right);
      const engine::Vector2 at = f->isHarmful ? engine::Vector2{stack->offsetX + right + f->size.x, -0.01f}
                                              : engine::Vector2{stack->offsetX + top->position.x, top->max.y - 0.01f};
      f->Move(at - f->position);
      stack->CheckFallingItem(f);
      world->Step(DT);
    }
  }
  ~BusyStack() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }

  // Where world x on the drag surface shows on screen.
  engine::Vector2 Screen(float worldX) {
    finger = {worldX, 3.0f, 1.5f};
    const engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(finger);
    return {p.x, p.y};
  }

  bool Busy() const { return game && game->IsRunning() && game->stackItem; }

  // One frame with the finger a little left or right; the falling item goes
  // back up before it reaches the stack.
  void Frame() {
    const float x = (frames++ % 20 < 10) ? 0.04f : -0.04f;
    engine::InputSystem::Current().InjectPointerMove(0, Screen(finger.x + x));
    CatchThemGame::StackItem* f = game->stackItem.Get();
    if (f && f->min.y < game->stack->Top()->max.y + 1.0f) f->Move({0.0f, game->dropHeight - f->position.y});
    world->Step(DT);
  }
};

void BM_CatchThemFrame(benchmark::State& state) {
  BusyStack busy;
  if (!busy.Busy()) {
    state.SkipWithError("no catch-them level to play, or it ended while the stack was built");
    return;
  }
  for (auto _ : state) busy.Frame();
  state.SetLabel(busy.level + ", " + std::to_string(busy.game->stack->items.size()) + " stacked");
  if (!busy.Busy()) state.SkipWithError("the level ended: the frames were not busy");
}
BENCHMARK(BM_CatchThemFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
