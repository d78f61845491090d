// doodlewick: the game's entry point.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/autoplay.h"
#include "app/game_options.h"
#include "app/hot_reload.h"
#include "app/options.h"
#include "app/replay.h"
#include "app/window_loop.h"
#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/http/http.h"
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

// The command line a recording keeps: every option but --record and its file.
std::vector<std::string> RecordedArgs(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--record") ++i;
    else out.push_back(args[i]);
  }
  return out;
}

// A fresh folder for a replay's copy of the recorded data; "" when none can be made.
std::string MakeReplayDataFolder() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "doodlewick-replay-XXXXXX").string();
  if (ec) pattern = "/tmp/doodlewick-replay-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return mkdtemp(name.data()) ? std::string(name.data()) : "";
}

int Run(const app::Options& options, const std::vector<std::string>& args, app::Replayer* replayer) {
  platform::log::SetVerbose(options.verbose);
  int faults = 0;
  int faultSink = platform::log::AddSink([&faults](platform::log::Level level, std::string_view) {
    if (level == platform::log::Level::Warning || level == platform::log::Level::Error) ++faults;
  });
  if (!options.dataDir.empty()) platform::fs::SetPersistentDataPath(options.dataDir);
  if (!options.assetsDir.empty()) platform::fs::SetAssetsPath(options.assetsDir);
  // A save interrupted by a crash or a kill leaves its temporary file.
  platform::fs::RemoveStaleTemporaryFiles(platform::fs::PersistentDataPath());
  const uint64_t seed = options.seedGiven ? options.seed : static_cast<uint64_t>(std::time(nullptr));
  std::unique_ptr<app::Recorder> recorder;
  if (!options.record.empty()) {
    recorder = std::make_unique<app::Recorder>();
    std::string refused;
    if (!recorder->Open(options.record, RecordedArgs(args), seed, options.level, platform::fs::PersistentDataPath(),
                        refused)) {
      platform::log::Error("Replay: " + refused);
      platform::log::RemoveSink(faultSink);
      return 2;
    }
  }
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
  // A recorded run keeps time as its frames count it, so its replay sees the same clock.
  worldOptions.simulatedRealTime = options.fixedDt.has_value() || recorder || replayer;
  worldOptions.seed = seed;
  engine::World world(worldOptions);
  if (recorder) recorder->Attach(world);
  if (replayer) replayer->Attach(world);
  if (std::string refused = app::ApplyGameOptionsWithContent(options); !refused.empty()) {
    std::fprintf(stderr, "doodlewick: %s\n", refused.c_str());
    platform::log::RemoveSink(faultSink);
    return 2;
  }
  // Opened before the first scene, so Screen has the view's size when objects wake.
  std::unique_ptr<app::GameWindow> window;
  if (!options.headless) {
    window = app::GameWindow::Open(world, !options.fixedDt.has_value() && !replayer);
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

  std::unique_ptr<app::ContentReloader> reloader;
  if (options.watch) {
    reloader = std::make_unique<app::ContentReloader>();
    if (!reloader->Start(platform::fs::AssetsPath())) reloader.reset();
  }

  app::AutoplayBot* bot = options.autoplay ? app::AutoplayBot::Create(options.levels, options.autoplayKeys) : nullptr;
  engine::Ref<app::AutoplayBot> botRef = bot;

  using Clock = std::chrono::steady_clock;
  const auto wallStart = Clock::now();
  auto last = Clock::now();
  double simulated = 0;
  int status = 0;
  // The wall time of each frame's own work (the pacing sleep left out): a
  // frame that waits on a file or the network shows here. A frame during
  // which the scheduler took the processor away (an involuntary switch) is
  // counted apart: on a busy machine its wall time says nothing of the game.
  // The frames that began with a back-end request in flight are also
  // measured on their own: they are the ones a blocking network call
  // would hold.
  long frames = 0;
  long preempted = 0;
  long networkFrames = 0;
  double longestFrame = 0;
  double longestFrameAt = 0;
  double longestNetworkFrame = 0;
  auto involuntarySwitches = [] {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
  };
  while (!world.quitRequested) {
    if (replayer && replayer->Done()) break;
    const long switchesBefore = options.reportFrames ? involuntarySwitches() : 0;
    const bool networkBusy = options.reportFrames && platform::http::Client::Default().PendingCount() > 0;
    const auto frameStart = Clock::now();
    if (window) window->PumpEvents();
    const auto pumped = Clock::now();
    if (world.quitRequested) break;
    double dt;
    if (replayer) {
      dt = replayer->BeforeStep(world);
      // Shown in a window, the replay keeps the pace it was played at.
      if (window) std::this_thread::sleep_until(last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt)));
      last = Clock::now();
    } else if (options.fixedDt) {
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
    if (window && window->Paused() && !options.fixedDt && !replayer) {
      // In the background the game stands still: the picture is kept fresh
      // for the desktop, but no time passes in the game. Runs on a fixed
      // frame time and replays are scripted and go on regardless.
      window->Redraw();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      last = Clock::now();
      continue;
    }
    const auto workStart = Clock::now();
    if (reloader) reloader->Poll(world);
    if (recorder) recorder->BeforeStep();
    world.Step(dt);
    if (recorder) recorder->AfterStep(world, dt);
    if (window) window->Present();
    const double work = std::chrono::duration<double>((Clock::now() - workStart) + (pumped - frameStart)).count();
    ++frames;
    if (options.reportFrames && involuntarySwitches() != switchesBefore) {
      ++preempted;
    } else {
      if (work > longestFrame) {
        longestFrame = work;
        longestFrameAt = simulated;
      }
      if (networkBusy) {
        ++networkFrames;
        longestNetworkFrame = std::max(longestNetworkFrame, work);
      }
    }
    simulated += dt;
    if (replayer && !replayer->AfterStep(world)) {
      status = 1;
      break;
    }
    if (options.seconds && simulated + 1e-9 >= *options.seconds) break;
  }
  if (replayer && status == 0) {
    if (!replayer->Done()) {
      platform::log::Error("Replay: the run ended after " + std::to_string(replayer->Frame()) + " frames; the recording has " +
                           std::to_string(replayer->Data().dt.size()));
      status = 1;
    } else {
      std::printf("replay: %zu frames match the recording\n", replayer->Data().dt.size());
    }
  }
  if (recorder && !recorder->Finish(world)) status = 1;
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
  if (options.reportFrames) {
    std::fflush(stderr);
    std::printf("frames: %ld, longest %.2f ms at %.2f s simulated, %ld preempted; %ld with a request in flight, "
                "longest %.2f ms\n",
                frames, longestFrame * 1000.0, longestFrameAt, preempted, networkFrames, longestNetworkFrame * 1000.0);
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
    app::Options options = parsed.options;
    std::unique_ptr<app::Replayer> replayer;
    std::string replayData;
    if (!options.replay.empty()) {
      replayer = std::make_unique<app::Replayer>();
      std::string fault = replayer->Load(options.replay);
      if (fault.empty()) fault = replayer->RunOptions(parsed.options, options);
      if (fault.empty() && (replayData = MakeReplayDataFolder()).empty()) fault = "cannot make a folder for the recorded data";
      if (fault.empty()) fault = replayer->RestoreData(replayData);
      if (!fault.empty()) {
        platform::log::Error("Replay: " + fault);
        if (!replayData.empty()) std::filesystem::remove_all(replayData);
        return 2;
      }
      options.dataDir = replayData;
    }
    int status = Run(options, args, replayer.get());
    if (!replayData.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(replayData, ec);
    }
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "doodlewick: stopped by an error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "doodlewick: stopped by an unknown error\n");
  }
  return 1;
}
