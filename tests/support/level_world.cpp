/*
 * Redirects the data folder and asset root once per fixture, then builds a world on each NewWorld
 * or LoadLevel call and steps it in DT frames.
 */
#include "tests/support/level_world.h"

#include "platform/fs/fs.h"

namespace testsupport {

LevelWorldTest::LevelWorldTest(const std::string& folderName) : data_(folderName) {
  guard_.UseDataFolder(data_.Path());
  guard_.UseAssetRoot(platform::fs::AssetsPath());
}

// As the first declared member, world_ would otherwise be destroyed last, after the guard and the
// data folder.
LevelWorldTest::~LevelWorldTest() { world_.reset(); }

void LevelWorldTest::NewWorld(uint64_t seed) {
  // Destroys the old world before the new one is constructed.
  world_.reset();
  world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = seed});
  if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
}

bool LevelWorldTest::LoadLevel(const std::string& level, uint64_t seed) {
  NewWorld(seed);
  if (!engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return false;
  world_->Step(DT);
  return true;
}

void LevelWorldTest::Frames(int n) {
  for (int i = 0; i < n; ++i) world_->Step(DT);
}

bool LevelWorldTest::RunUntil(const std::function<bool()>& done, double seconds) {
  for (double t = 0; t < seconds; t += DT) {
    if (done()) return true;
    world_->Step(DT);
  }
  return done();
}

}  // namespace testsupport
