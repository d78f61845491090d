// The shake-down game on its fullest shipped level: one headless frame while
// the player rocks the tipped jar and every candy tumbles inside it (the
// candies' bodies and contacts, the jar's kinematic turns from real drag
// events, the game and its items, input and the headless render pass; goal
// under 1 ms). The solver steers from the live scene and searches nothing,
// so it has no solve benchmark.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/ShakeDownGame/ShakeDownGame.h"

namespace {

constexpr double DT = 0.02;
// Frames of one rocking sweep: 30 drag events lean the jar 15 degrees.
constexpr int SWEEP = 30;

std::string FullestLevel() {
  std::string level;
  int candies = 0;
  for (int i = 0; i < engine::SceneManager::SceneCountInBuildSettings(); ++i) {
    const std::string name = std::filesystem::path(engine::SceneManager::GetScenePathByBuildIndex(i)).stem().string();
    if (BaseGame::MiniGameName(name) != "ShakeDown") continue;
    engine::World probe;
    if (!engine::SceneManager::LoadScene(name)) continue;
    const int count = static_cast<int>(engine::FindObjectsOfType<ShakeDownGame::CandyItem>().size());
    if (count > candies) {
      candies = count;
      level = name;
    }
  }
  return level;
}

struct BusyJar {
  std::string previousRoot = engine::AssetDatabase::Root();
  std::unique_ptr<engine::World> world;
  ShakeDownGame::Game* game = nullptr;
  std::string level;
  engine::Vector2 at{0, 0}, step{0, 0};
  int frame = 0;

  BusyJar() {
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    platform::log::SetConsoleEnabled(false);
    level = FullestLevel();
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    if (!level.empty() && engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive))
      game = engine::FindObjectOfType<ShakeDownGame::Game>();
    platform::log::SetConsoleEnabled(true);
    if (!game) return;
    world->Step(DT);
    game->BeginGame(false);
    world->Run(50, DT);  // the candies settle
    // Press over the jar and lean it away from the camera.
    const engine::Vector3 centre = game->GetJar()->GetTransform()->GetPosition() + engine::Vector3(0, 5, 0);
    const engine::Vector3 a = engine::Camera::Main()->WorldToScreenPoint(centre);
    const engine::Vector3 b = engine::Camera::Main()->WorldToScreenPoint(centre + engine::Vector3(0, 0, 0.02f));
    at = {a.x, a.y};
    step = engine::Vector2(b.x, b.y) - at;
    engine::InputSystem::Current().InjectPointerDown(0, at);
    for (int i = 0; i < 140; ++i) Rock(1);
  }
  ~BusyJar() {
    world.reset();
    engine::AssetDatabase::SetRoot(previousRoot);
  }

  // One frame with a drag event along +z (dir 1) or -z (dir -1).
  void Rock(int dir) {
    at += step * static_cast<float>(dir);
    engine::InputSystem::Current().InjectPointerMove(0, at);
    world->Step(DT);
  }
};

void BM_ShakeDownFrame(benchmark::State& state) {
  BusyJar busy;
  if (!busy.game) {
    state.SkipWithError("no shake-down level to play in the packaged assets");
    return;
  }
  for (auto _ : state) {
    // Back and forth by 15 degrees of lean; the label shows where it ended.
    busy.Rock((busy.frame++ / SWEEP) % 2 == 0 ? -1 : 1);
  }
  state.SetLabel(busy.level + ", " + std::to_string(busy.game->CandiesLeft()) + " candies, " +
                 std::to_string(static_cast<int>(busy.game->GetJar()->TiltDegrees())) + " degrees");
  if (!busy.game->IsRunning()) state.SkipWithError("the level stopped being busy");
}
BENCHMARK(BM_ShakeDownFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
