// Rendering cost of one frame: N lit meshes and N/10 world-space texts drawn
// by the render system on an offscreen device with the default settings
// (and with each multisampling step), presented, with the frame's update. Run with SDL_VIDEODRIVER=offscreen (or under Xvfb); without a GL
// context the benchmark is skipped.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render/render.h"

using namespace engine;

namespace {

// A table seen from above, filled edge to edge: every mesh and label is in
// view, so none is culled. Returns the shared materials the meshes use; they
// must outlive the world.
std::vector<std::unique_ptr<Material>> BuildTable(int meshes) {
  GameObject* cameraObject = GameObject::Create("Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->GetTransform()->SetPosition({0, 24, 0});
  cameraObject->GetTransform()->SetEulerAngles({90, 0, 0});  // looking down, +z up the screen
  cameraObject->AddComponent<Camera>()->fieldOfView = 50;   // about 12.6 x 22.4 units of table
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform()->SetEulerAngles({60, -35, 0});
  sun->AddComponent<Light>();

  // A few shared materials, as a level has: the device groups draws by them.
  static const Color colors[] = {{0.91f, 0.31f, 0.23f}, {0.97f, 0.77f, 0.28f}, {0.95f, 0.55f, 0.66f},
                                 {0.56f, 0.85f, 0.71f}, {0.63f, 0.32f, 0.5f}};
  std::vector<std::unique_ptr<Material>> materials;
  for (const Color& c : colors) {
    materials.push_back(std::make_unique<Material>());
    materials.back()->color = c;
  }
  constexpr PrimitiveType kinds[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder,
                                     PrimitiveType::Capsule, PrimitiveType::Torus, PrimitiveType::Cone};
  constexpr int COLUMNS = 20;
  const int rows = (meshes + COLUMNS - 1) / COLUMNS;
  for (int i = 0; i < meshes; ++i) {
    const float x = (float(i % COLUMNS) - 0.5f * float(COLUMNS - 1)) * 0.6f;
    const float z = (float(i / COLUMNS) - 0.5f * float(rows - 1)) * 0.85f;
    GameObject* o = GameObject::Create("Mesh");
    o->GetTransform()->SetPosition({x, 0.0f, z});
    o->GetTransform()->SetEulerAngles({float(i % 7) * 25.0f, float(i % 11) * 30.0f, 0.0f});
    o->GetTransform()->SetLocalScale(Vector3(0.5f));
    o->AddComponent<MeshFilter>()->mesh = kinds[i % 6];
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(materials[std::size_t(i) % materials.size()].get());
  }
  for (int i = 0; i < meshes / 10; ++i) {
    GameObject* o = GameObject::Create("Label");
    o->GetTransform()->SetPosition({(float(i % 5) - 2.0f) * 2.4f, 1.0f, (float(i / 5) - 4.5f) * 2.0f});
    o->GetTransform()->SetEulerAngles({90, 0, 0});  // lying on the table, facing up
    auto* text = o->AddComponent<TextMesh>();
    text->text = "Score " + std::to_string(i * 10);
    text->fontSize = 40;
  }
  return materials;
}

// One frame of the table on a device made with `settings` (hidden, no vsync).
void RenderFrames(benchmark::State& state, gfx::DeviceSettings settings) {
  settings.hidden = true;
  settings.vsync = false;
  std::unique_ptr<gfx::Device> device = gfx::Device::Create(settings);
  if (!device) {
    state.SkipWithError("no GL context (set SDL_VIDEODRIVER=offscreen or run under Xvfb)");
    return;
  }
  std::vector<std::unique_ptr<Material>> materials;
  {
    World world(WorldOptions{true, 1});
    RenderSystem::Current().SetDevice(device.get());
    materials = BuildTable(static_cast<int>(state.range(0)));
    world.Step(0.016);  // Start for everyone, text rasterised once
    device->Present();
    for (auto _ : state) {
      world.Step(0.016);
      device->Present();  // makes the driver finish the frame
    }
    state.counters["draw_calls"] = device->LastFrameStats().drawCalls;
    state.counters["culled"] = RenderSystem::Current().LastStats().meshesCulled;
    state.counters["samples"] = device->MsaaSamples();
    RenderSystem::Current().SetDevice(nullptr);
  }
}

// With the device's default settings, as the game opens its window.
void BM_RenderFrame(benchmark::State& state) { RenderFrames(state, {}); }
BENCHMARK(BM_RenderFrame)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with the multisampling asked for in the second argument
// (0 is none), to weigh what each step costs on the driver at hand.
void BM_RenderFrameSamples(benchmark::State& state) {
  gfx::DeviceSettings settings;
  settings.msaaSamples = static_cast<int>(state.range(1));
  RenderFrames(state, settings);
}
BENCHMARK(BM_RenderFrameSamples)
    ->Args({500, 0})
    ->Args({500, 2})
    ->Args({500, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
