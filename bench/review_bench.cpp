// The review game on its hardest shipped level (the highest basket, the
// widest item mix, the basket hopping), measured at its busiest: one headless
// frame while the player aims with a real drag event each frame and throws
// every 0.7 s, so a few items are in the air or shrinking on the lawn while
// the next one loads (physics, contacts, the game and its items, tweens,
// animators, input and the headless render pass; goal under 1 ms). The
// solver searches, so BM_ReviewSolve measures one search of the aim on that
// level with the basket and the launcher at opposite ends of their ranges
// (goal under 50 ms).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/ReviewGame/ReviewGame.h"

namespace {

constexpr double DT = 0.02;
constexpr int FRAMES_PER_THROW = 35;

// The level whose basket stands highest: the farthest from the throw's own height.
std::string HardestLevel() {
  std::string level;
  float highest = -1e9f;
  for (const std::string& name : BaseGame::LevelsOf("Review")) {
    engine::World probe;
    if (!engine::SceneManager::LoadScene(name)) continue;
    ReviewGame::BasketShape basket;
    if (ReviewGame::Solver::FindBasket(basket) && basket.centre.y > highest) {
      highest = basket.centre.y;
      level = name;
    }
  }
  return level;
}

struct BusyLevel {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  ReviewGame::Game* game = nullptr;
  std::string level;
  int frame = 0, throws = 0;
  size_t mostItems = 0;

  BusyLevel() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    platform::log::SetConsoleEnabled(false);
    level = HardestLevel();
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    if (!level.empty() && engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive))
      game = engine::FindObjectOfType<ReviewGame::Game>();
    platform::log::SetConsoleEnabled(true);
    if (!game) return;
    world->Step(DT);
    game->BeginGame(false);
    world->Run(40, DT);  // the first item is loaded
    engine::InputSystem::Current().InjectPointerDown(0, Screen(0, 0));
    world->Step(DT);
    // Into the steady state: items in the air, on the lawn and loading.
    for (int i = 0; i < 4 * FRAMES_PER_THROW; ++i) Frame();
  }
  ~BusyLevel() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }

  // Where a point of the throwing surface, up and right of the press point,
  // shows on screen.
  engine::Vector2 Screen(float right, float up) const {
    const engine::Vector3 at = game->tfFoodPos->GetPosition() + engine::Vector3(right, 1.0f + up, 3.0f);
    const engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(at);
    return {p.x, p.y};
  }

  // A drag sweeping the aim left and right each frame; a release (a throw,
  // wide of the basket so the level never ends) and a new press every 0.7 s.
  void Frame() {
    const int phase = frame++ % FRAMES_PER_THROW;
    engine::InputSystem& input = engine::InputSystem::Current();
    if (phase == FRAMES_PER_THROW - 2) {
      // The widest aim: its flight passes far beside the basket.
      input.InjectPointerMove(0, Screen(1.5f, 0.6f));
    } else if (phase == FRAMES_PER_THROW - 1) {
      input.InjectPointerUp(0, Screen(1.5f, 0.6f));
      ++throws;
    } else if (phase == 0) {
      input.InjectPointerDown(0, Screen(0, 0));
    } else {
      const float sweep = std::sin(static_cast<float>(phase) * 0.3f);
      input.InjectPointerMove(0, Screen(1.2f * sweep, 0.8f));
    }
    world->Step(DT);
    mostItems = std::max(mostItems, game->GetGameItems().size());
  }
};

void BM_ReviewFrame(benchmark::State& state) {
  BusyLevel busy;
  if (!busy.game) {
    state.SkipWithError("no review level to play in the packaged assets");
    return;
  }
  for (auto _ : state) busy.Frame();
  state.SetLabel(busy.level + ", up to " + std::to_string(busy.mostItems) + " items in play, " +
                 std::to_string(busy.throws) + " throws, score " + std::to_string(busy.game->GetScore()));
  if (busy.game->HasEnd()) state.SkipWithError("the level ended: the scene stopped being busy");
}
BENCHMARK(BM_ReviewFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReviewSolve(benchmark::State& state) {
  BusyLevel busy;
  ReviewGame::BasketShape basket;
  if (!busy.game || !ReviewGame::Solver::FindBasket(basket)) {
    state.SkipWithError("no review level with a basket in the packaged assets");
    return;
  }
  // The longest sideways reach the level allows.
  const float shift = busy.game->detalBaketMove - basket.centre.x;
  basket.centre.x += shift;
  engine::Vector3 start = busy.game->tfFood->GetPosition();
  start.x = busy.game->tfFoodPos->GetParent()->GetPosition().x - busy.game->detalX;
  ReviewGame::ThrowModel model;
  model.gravity = engine::Physics::GetGravity();
  model.fixedDeltaTime = engine::Time::FixedDeltaTime();
  float margin = 0, aim = 0;
  for (auto _ : state) {
    aim = ReviewGame::Solver::BestAim(model, basket, start, 6.5f, 0.22f, true, margin);
    benchmark::DoNotOptimize(aim);
  }
  state.SetLabel(busy.level + ", aim " + std::to_string(aim) + " deg, margin " + std::to_string(margin));
  if (margin <= 0) state.SkipWithError("the widest throw of the level finds no aim into the basket");
}
BENCHMARK(BM_ReviewSolve)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
