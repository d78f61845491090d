// doodlewick: the game's entry point.

#include <chrono>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/autoplay.h"
#include "app/game_options.h"
#include "app/options.h"
#include "app/window_loop.h"
#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"

namespace {

constexpr const char* VERSION = "1.0.0";
constexpr int DEFAULT_FRAME_RATE = 60;

// Why the packaged scene list cannot be used ("" when it can, or when there
// is none and the scene folder's order applies): a list that does not read
// as {"scenes": [names]} would start a game without its levels.
std::string BrokenSceneList(const std::string& assets) {
  std::string path = assets + "/scenes/build.json";
  if (!platform::fs::Exists(path)) return "";
  std::optional<std::string> text = platform::fs::ReadFile(path, 1 << 20);
  if (!text) return path + " cannot be read";
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded()) return path + " is not JSON";
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    return path + " does not hold {\"scenes\": [names]}";
  for (const nlohmann::json& name : j["scenes"])
    if (!name.is_string()) return path + " lists something that is not a scene name";
  return "";
}

int Run(const app::Options& options) {
  platform::log::SetVerbose(options.verbose);
  int faults = 0;
  int faultSink = platform::log::AddSink([&faults](platform::log::Level level, std::string_view) {
    if (level == platform::log::Level::Warning || level == platform::log::Level::Error) ++faults;
  });
  if (!options.dataDir.empty()) platform::fs::SetPersistentDataPath(options.dataDir);
  if (!options.assetsDir.empty()) platform::fs::SetAssetsPath(options.assetsDir);
  // A save interrupted by a crash or a kill leaves its temporary file.
  platform::fs::RemoveStaleTemporaryFiles(platform::fs::PersistentDataPath());
  engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
  if (std::string broken = BrokenSceneList(platform::fs::AssetsPath()); !broken.empty()) {
    platform::log::Error("App: cannot start: " + broken);
    platform::log::RemoveSink(faultSink);
    return 1;
  }
  engine::LayerMask::Load();
  if (std::string refused = app::ApplyGameOptionsBeforeWorld(options); !refused.empty()) {
    std::fprintf(stderr, "doodlewick: %s\n", refused.c_str());
    platform::log::RemoveSink(faultSink);
    return 2;
  }

  engine::WorldOptions worldOptions;
  worldOptions.simulatedRealTime = options.fixedDt.has_value();
  worldOptions.seed = options.seedGiven ? options.seed : static_cast<uint64_t>(std::time(nullptr));
  engine::World world(worldOptions);
  if (std::string refused = app::ApplyGameOptionsWithContent(options); !refused.empty()) {
    std::fprintf(stderr, "doodlewick: %s\n", refused.c_str());
    platform::log::RemoveSink(faultSink);
    return 2;
  }
  // Opened before the first scene, so Screen has the view's size when objects wake.
  std::unique_ptr<app::GameWindow> window;
  if (!options.headless) {
    window = app::GameWindow::Open(world, !options.fixedDt.has_value());
    if (!window) {
      platform::log::RemoveSink(faultSink);
      return 1;
    }
  }

  engine::Scene* start = options.scene.empty() ? engine::SceneManager::LoadScene(0)
                                               : engine::SceneManager::LoadScene(options.scene);
  if (!start) {
    platform::log::Error("App: cannot start: no start-up scene in " + engine::AssetDatabase::Root());
    platform::log::RemoveSink(faultSink);
    return 1;
  }

  app::AutoplayBot* bot = options.autoplay ? app::AutoplayBot::Create(options.levels) : nullptr;
  engine::Ref<app::AutoplayBot> botRef = bot;

  using Clock = std::chrono::steady_clock;
  const auto wallStart = Clock::now();
  auto last = Clock::now();
  double simulated = 0;
  while (!world.quitRequested) {
    if (window) window->PumpEvents();
    if (world.quitRequested) break;
    double dt;
    if (options.fixedDt) {
      dt = *options.fixedDt;
    } else {
      // Real time, paced to the target frame rate (by the display when its sync does it).
      int fps = world.targetFrameRate > 0 ? world.targetFrameRate : DEFAULT_FRAME_RATE;
      auto frame = std::chrono::duration<double>(1.0 / fps);
      auto next = last + std::chrono::duration_cast<Clock::duration>(frame);
      if (!window || !window->PacesTo(fps)) std::this_thread::sleep_until(next);
      auto now = Clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    if (window && window->Paused() && !options.fixedDt) {
      // In the background the game stands still: the picture is kept fresh
      // for the desktop, but no time passes in the game. Runs on a fixed
      // frame time are scripted and go on regardless.
      window->Redraw();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      last = Clock::now();
      continue;
    }
    world.Step(dt);
    if (window) window->Present();
    simulated += dt;
    if (options.seconds && simulated + 1e-9 >= *options.seconds) break;
  }
  int status = 0;
  if (window && !options.screenshot.empty() && !window->SaveScreenshot(options.screenshot)) status = 1;
  if (!app::GameStartFailure().empty()) status = 1;
  // Read before the world goes: the bot goes with it.
  int won = botRef ? botRef->Won() : 0;
  int lost = botRef ? botRef->Lost() : 0;
  if (window) window->SavePlacement();
  window.reset();
  world.Shutdown();
  platform::log::RemoveSink(faultSink);
  if (options.autoplay) {
    double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    std::fflush(stderr);
    std::printf("autoplay: %d won, %d lost, %.2f s simulated, %.2f s wall\n", won, lost, simulated, wall);
    std::fflush(stdout);
  }
  if (options.strict && faults > 0) {
    std::fprintf(stderr, "doodlewick: %d warning or error lines were logged\n", faults);
    return 3;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseOptions(args);
  if (!parsed.error.empty()) {
    if (parsed.showUsage)
      std::fprintf(stderr, "doodlewick: %s\n%s", parsed.error.c_str(), app::Usage());
    else
      std::fprintf(stderr, "doodlewick: %s (see doodlewick --help)\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(app::Usage(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("doodlewick %s\n", VERSION);
    return 0;
  }
  // Nothing the game does is meant to throw this far; if something does, the
  // run ends with one line instead of an abort.
  try {
    return Run(parsed.options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "doodlewick: stopped by an error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "doodlewick: stopped by an unknown error\n");
  }
  return 1;
}
