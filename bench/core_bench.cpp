// Engine core costs: per-component update, prefab copies, scene loads.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/core.h"
#include "platform/log/log.h"

using namespace engine;

namespace {

class Spinner : public Component {
 public:
  float speed = 1;
  float angle = 0;
  void Update() override { angle += speed * Time::DeltaTime(); }
};
// The type name here is the one PREFAB and the scene in BM_LoadScene spell out, so all three must
// change together. Only speed is registered as a field; a Spinner whose JSON leaves it out keeps
// the default of 1.
DW_REGISTER_COMPONENT(Spinner, "Bench.Spinner") { t.Field("speed", &Spinner::speed); }

void BM_UpdateComponents(benchmark::State& state) {
  World world;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) GameObject::Create("s")->AddComponent<Spinner>();
  world.Step(0.016);  // Start for everyone
  for (auto _ : state) world.Step(0.016);
  state.SetItemsProcessed(state.iterations() * n);
  // The rate is n * iterations / elapsed seconds, and kInvert turns it over into seconds per
  // component: 1000 components in a 20 microsecond step give 2e-8, which is 20 ns.
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateComponents)->Arg(1000);

// Each copy makes four objects (Crate, Lid, Base, Foot) and two Spinners, so the argument 1000
// means 4000 objects per iteration.
const char* PREFAB = R"({"name": "Crate", "components": [{"type": "Bench.Spinner", "speed": 2}],
  "children": [{"name": "Lid", "position": [0, 1, 0], "components": [{"type": "Bench.Spinner"}]},
               {"name": "Base", "children": [{"name": "Foot"}]}]})";

void BM_InstantiatePrefab(benchmark::State& state) {
  World world;
  // Parsed once ahead of the loop, so the timing covers copying and no JSON work.
  auto prefab = content::ParsePrefab(PREFAB, "Crate.json");
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    GameObject* parent = GameObject::Create("parent");
    for (int i = 0; i < n; ++i) Instantiate(prefab.get(), parent->GetTransform());
    state.PauseTiming();
    // All copies hang under one parent, so this single call clears them untimed and the world does
    // not grow from one iteration to the next.
    DestroyImmediate(parent);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InstantiatePrefab)->Arg(1000)->Unit(benchmark::kMillisecond);

// Reads, checks and builds a scene file of N objects: a cold load each round.
// Parsed files belong to the World, and each round's name is new to it.
void BM_LoadScene(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The process id keeps two runs at the same time out of each other's folder.
  auto root = std::filesystem::temp_directory_path() / ("dw-bench-scene-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "scenes");
  Json objects = Json::array();
  for (int i = 0; i < n; ++i)
    objects.push_back({{"name", "Object" + std::to_string(i)},
                       {"position", {i * 0.1, 0, 0}},
                       {"components", Json::array({{{"type", "Bench.Spinner"}, {"speed", i}}})}});
  std::string text = Json{{"objects", objects}}.dump();
  std::string previous = AssetDatabase::Root();
  AssetDatabase::SetRoot(root.string());
  World world;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new file name each round, so the world's parsed files cannot answer.
    std::string name = "Big_" + std::to_string(round++);
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before LoadScene reads it.
    std::ofstream(root / "scenes" / (name + ".json")) << text;
    state.ResumeTiming();
    Scene* s = SceneManager::LoadScene(name, LoadSceneMode::Additive);
    benchmark::DoNotOptimize(s);
    state.PauseTiming();
    // Without this, each additive load would land in a world still holding the earlier rounds'
    // objects.
    world.RemoveScene(s);
    std::filesystem::remove(root / "scenes" / (name + ".json"));
    state.ResumeTiming();
  }
  AssetDatabase::SetRoot(previous);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadScene)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

