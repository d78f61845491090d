// Loading the packaged sounds, as the start-up scene does for every sound id:
// each file in assets/sounds through AudioDevice::LoadClip, on the headless
// backend and on SDL (its dummy driver unless SDL_AUDIODRIVER names another).
// A second benchmark plays each clip once after loading, which on SDL
// decodes it.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"

namespace {

std::vector<std::string> PackagedSounds() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(platform::fs::AssetsPath() + "/sounds", error)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".wav" || extension == ".ogg") files.push_back(entry.path().string());
  }
  return files;
}

void LoadSounds(benchmark::State& state, bool play) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::vector<std::string> files = PackagedSounds();
  if (files.empty()) {
    state.SkipWithError("no packaged sounds");
    return;
  }
  engine::audio::DeviceOptions options;
  options.backend = state.range(0) == 0 ? engine::audio::Backend::Headless : engine::audio::Backend::Sdl;
  engine::audio::AudioDevice device(options);
  engine::audio::Voice voice(device);
  for (auto _ : state) {
    std::vector<engine::audio::Clip> clips;
    for (const std::string& file : files) clips.push_back(device.LoadClip(file));
    if (play) {
      for (const engine::audio::Clip& clip : clips) {
        voice.SetClip(clip);
        voice.Play();
      }
      voice.Stop();
      voice.SetClip({});
    }
    benchmark::DoNotOptimize(clips.data());
  }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["sdl"] = device.GetBackend() == engine::audio::Backend::Sdl ? 1 : 0;
}

// Argument: 0 headless, 1 SDL.
void BM_LoadPackagedSounds(benchmark::State& state) { LoadSounds(state, false); }
BENCHMARK(BM_LoadPackagedSounds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadAndPlayPackagedSounds(benchmark::State& state) { LoadSounds(state, true); }
BENCHMARK(BM_LoadAndPlayPackagedSounds)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
