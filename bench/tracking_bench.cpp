// Event tracking costs on the main thread: queueing an event, and storing
// and reading the backlog at a pause and at the first use after a launch
// (the full queue of 3000 events is the worst case).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "src/services/tracking/tracking.h"

using Plimsa::SDK::TrackingManager;

namespace {

// A persistent data folder of its own for one benchmark.
class BenchData {
 public:
  BenchData() : path_(std::filesystem::temp_directory_path() / ("dw-bench-tracking-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
    platform::fs::SetPersistentDataPath(path_.string());
    platform::kv::ResetDefault();
    platform::log::SetConsoleEnabled(false);
  }
  ~BenchData() {
    platform::kv::ResetDefault();
    platform::log::SetConsoleEnabled(true);
    std::filesystem::remove_all(path_);
  }

 private:
  std::filesystem::path path_;
};

TrackingManager* FullManager(int events) {
  TrackingManager* manager = TrackingManager::Instance();
  for (int i = 0; i < events; ++i) manager->SendEvent("completed_level", std::to_string(i), "Sandwich_1");
  return manager;
}

void BM_TrackingSendEvent(benchmark::State& state) {
  BenchData data;
  engine::World world;
  TrackingManager* manager = FullManager(static_cast<int>(TrackingManager::MAX_QUEUE));
  for (auto _ : state) manager->SendEvent("completed_level", "1", "Sandwich_1");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrackingSendEvent);

void BM_TrackingBacklogStore(benchmark::State& state) {
  BenchData data;
  engine::World world;
  FullManager(static_cast<int>(state.range(0)));
  for (auto _ : state) world.SendApplicationPause(true);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TrackingBacklogStore)->Arg(7)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_TrackingBacklogLoad(benchmark::State& state) {
  BenchData data;
  engine::World world;
  FullManager(static_cast<int>(state.range(0)));
  world.SendApplicationPause(true);
  for (auto _ : state) {
    state.PauseTiming();
    engine::DestroyImmediate(TrackingManager::Instance()->GetGameObject());
    TrackingManager* fresh = TrackingManager::Instance();
    state.ResumeTiming();
    benchmark::DoNotOptimize(fresh->Queue().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TrackingBacklogLoad)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
