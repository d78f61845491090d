#include "src/ui/screens/screens.h"

void TestLoader::Start() {
  if (autoLoad) LoadLevel();
}

void TestLoader::LoadLevel() {
  if (isLoading) return;
  // Set before the routine's first wait so a second call in the same frame is ignored.
  isLoading = true;
  StartRoutine(Loading());
}

engine::Routine TestLoader::Loading() {
  if (!currentLevelName.empty()) {
    if (engine::Scene* old = engine::SceneManager::GetSceneByName(currentLevelName)) {
      auto unload = engine::SceneManager::UnloadSceneAsync(old);
      while (!unload->IsDone()) co_await engine::NextFrame{};
    }
    currentLevelName.clear();
  }
  auto load = engine::SceneManager::LoadSceneAsync(levelName, engine::LoadSceneMode::Additive);
  while (!load->IsDone()) co_await engine::NextFrame{};
  isLoading = false;
  // The scene loader has already said why a load failed.
  if (!load->Failed()) currentLevelName = levelName;
}

DW_REGISTER_COMPONENT(TestLoader, "TestLoader") {
  t.Field("autoLoad", &TestLoader::autoLoad);
  t.Field("levelName", &TestLoader::levelName);
  t.Method("LoadLevel", &TestLoader::LoadLevel);
}
