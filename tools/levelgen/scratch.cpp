#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/framework/framework.h"
#include "tools/levelgen/levelgen.h"

namespace levelgen {

namespace {

constexpr double FRAME = 0.02;  // seconds a frame, as the shipped-level test plays
constexpr uint64_t SEED = 1;    // the shipped-level test's world seed

// A fresh headless world (of the asset root set) holding the packaged sound system and `sceneText`
// built as scene `name`; the game, or nullptr.
BaseGame::BaseGame* Build(engine::World& world, const std::string& sceneText, const std::string& name) {
  if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
  auto blueprint = engine::content::ParseScene(sceneText, name + ".json");
  if (!blueprint) return nullptr;
  engine::Scene* scene = world.CreateScene(name, "scenes/" + name + ".json", -1);
  engine::content::BuildScene(*blueprint, *scene);
  world.Step(FRAME);
  return BaseGame::FindLevelGame(scene);
}

}  // namespace

void InScratchWorld(const std::string& sceneText, const std::string& name,
                    const std::function<void(BaseGame::BaseGame* game)>& inspect) {
  engine::World world(engine::WorldOptions{.simulatedRealTime = true, .seed = SEED});
  inspect(Build(world, sceneText, name));
}

bool PlaysToAWin(const std::string& sceneText, const std::string& name, double seconds) {
  platform::log::Capture log;
  engine::World world(engine::WorldOptions{.simulatedRealTime = true, .seed = SEED});
  BaseGame::BaseGame* game = Build(world, sceneText, name);
  if (!game) return false;
  game->BeginGame(false);
  engine::GameObject* host = engine::GameObject::Create("Solver", game->GetTransform());
  BaseGame::Solver* solver = BaseGame::CreateSolver(name, *host);
  if (!solver) return false;
  solver->Begin(game);
  for (double played = 0; played < seconds && !game->HasEnd(); played += FRAME) world.Step(FRAME);
  // The shipped-level test also fails a level that warns on the way.
  return game->HasWon() && log.AtLeast(platform::log::Level::Warning).empty();
}

bool Generator::Plays(const std::string& sceneText, const std::string& name) const {
  return PlaysToAWin(sceneText, name);
}

}  // namespace levelgen
