// Start-up cost: from loading the start-up scene to the moment the level list
// is known and only the splash's minimum time is left, the "3 - remain" of
// the start routine, in real time. A cold, offline launch each iteration, as
// `doodlewick --headless --offline` makes it, but with frames stepped as fast
// as the machine allows: waits in game time (the splash's 1.1 s fade-in,
// which the start routine waits for before it goes on) cost only their
// frames, so what is measured is the work of the start-up itself.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"
#include "src/core/boot/boot.h"
#include "src/core/progression/progression.h"
#include "src/services/remoteconfig/remoteconfig.h"

namespace {

void FreshProcess(const std::string& dataDir) {
  platform::fs::SetPersistentDataPath(dataDir);
  platform::kv::ResetDefault();
  Plimsa::SDK::DeviceInfo::ResetInstance();
  Plimsa::SDK::RemoteConfig::ResetInstance();
  platform::sdk::Attribution::ResetForNewLaunch();
  platform::sdk::SoundModeDetector::Reset();
  Boot::ResetAuthorizationCallbacks();
}

void BM_BootToGameView(benchmark::State& state) {
  platform::log::SetConsoleEnabled(false);
  platform::sdk::Device::SetNetworkReachable(false);
  std::string pattern = (std::filesystem::temp_directory_path() / "dw-boot-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    state.SkipWithError("cannot make a data folder");
    return;
  }
  const std::filesystem::path dataRoot = pattern;
  int launch = 0;
  for (auto _ : state) {
    const std::string dataDir = (dataRoot / std::to_string(++launch)).string();
    std::filesystem::create_directories(dataDir);
    FreshProcess(dataDir);
    std::optional<double> remain;
    {
      engine::World world;  // real time, as the game runs
      engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
      engine::LayerMask::Load();
      if (!engine::SceneManager::LoadScene(0)) {
        state.SkipWithError("no start-up scene");
        break;
      }
      for (int frame = 0; frame < 100000 && !remain; ++frame) {
        world.Step(1.0 / 60);
        if (Boot* boot = Boot::Instance()) remain = boot->SplashRemain();
      }
      world.Shutdown();
    }
    if (!remain) {
      state.SkipWithError("the start-up never knew its level list");
      break;
    }
    state.SetIterationTime(Boot::MIN_SPLASH_SECONDS - *remain);
  }
  FreshProcess("");
  platform::sdk::Device::SetNetworkReachable(true);
  std::error_code ec;
  std::filesystem::remove_all(dataRoot, ec);
  platform::log::SetConsoleEnabled(true);
}
BENCHMARK(BM_BootToGameView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
