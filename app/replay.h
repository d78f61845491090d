#pragma once
// Deterministic replays: --record FILE writes the run (replay_file.h) and
// --replay FILE plays it back, checking the state after every frame.
//
// A recording keeps the command line, the seed, the player's data folder as
// it was at the start, every injected input event (the window's and the
// autoplay bot's alike) with the frame it is applied in, and each frame's time
// step and state hash (replay_state.h). A replay runs the same options over a
// copy of that data folder, feeds the recorded events at their frames while
// dropping every live one (the window's, the bot's), advances each frame by
// the recorded time step and stops at the first frame whose state differs,
// naming it and the objects that differ.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/options.h"
#include "app/replay_file.h"
#include "app/replay_state.h"
#include "engine/core/core.h"
#include "engine/input/input.h"

namespace app {

class Recorder {
 public:
  // Opens the file and writes the run's header: the options (without
  // --record), the seed, the first level, and the files of `dataDir`.
  // false with `error` set when the file cannot be written.
  bool Open(const std::string& path, const std::vector<std::string>& args, uint64_t seed, const std::string& level,
            const std::string& dataDir, std::string& error);
  // Starts recording the input of the world's input system.
  void Attach(engine::World& world);
  void BeforeStep() { inStep_ = true; }
  // Writes the frame just run: its time step, hash and changed objects.
  void AfterStep(engine::World& world, double dt);
  // Writes the end line; false (with a log line) when the file is incomplete.
  bool Finish(engine::World& world);

 private:
  struct Known {
    uint32_t id = 0;
    uint64_t hash = 0;
    uint64_t seen = 0;  // the last frame it existed in
  };
  ReplayWriter writer_;
  std::unordered_map<std::string, Known> known_;
  std::vector<std::string> order_;  // paths by id
  std::vector<engine::InputSystem::RawEvent> pending_;  // injected during the frame being run
  uint64_t steps_ = 0;
  bool inStep_ = false;
};

class Replayer {
 public:
  // Reads the file; "" or the one line saying what is wrong with it.
  std::string Load(const std::string& path);
  const Recording& Data() const { return recording_; }
  // The options to run: the recorded ones with the replaying command's
  // window, log and screenshot options. "" or why they cannot be used.
  std::string RunOptions(const Options& command, Options& out) const;
  // Writes the recorded data folder into `dir`; "" or what failed.
  std::string RestoreData(const std::string& dir) const;

  void Attach(engine::World& world);
  bool Done() const { return frame_ >= recording_.dt.size(); }
  uint64_t Frame() const { return frame_; }
  // Feeds the events of the next frame; its recorded time step.
  double BeforeStep(engine::World& world);
  // Compares the frame just run with the recording; false, with the report
  // logged, when it differs.
  bool AfterStep(engine::World& world);

 private:
  void Report(uint64_t frame, const WorldState& state) const;

  Recording recording_;
  std::unordered_map<uint32_t, uint64_t> expected_;  // path id -> hash as of frame_
  size_t nextEvent_ = 0;
  size_t nextChange_ = 0;
  uint64_t frame_ = 0;
  bool injecting_ = false;
};

}  // namespace app
