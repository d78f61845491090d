/*
 * Records a run frame by frame, and plays one back while checking the state after each frame. The
 * recorder writes its header in Open, hooks the input in Attach, then needs BeforeStep and
 * AfterStep around each frame and Finish at the end. The replayer loads a file, supplies the
 * options and data files for the new run, then walks the recording with forward cursors for
 * frames, events and object changes. Both sides count frames from 0 and take their hashes from
 * HashWorld, which makes them comparable.
 */
#include "app/replay.h"

#include <algorithm>
#include <cinttypes>
#include <filesystem>
#include <system_error>

#include "engine/input/input.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"

namespace app {
namespace {

// What a recording takes of the data folder: the few small files of
// settings and progress, not whatever else a player keeps there.
constexpr uintmax_t MAX_DATA_FILE = 1 << 20;
constexpr int MAX_NAMED_OBJECTS = 12;

std::string HashText(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

}  // namespace

// ---- recording -----------------------------------------------------------------

bool Recorder::Open(const std::string& path, const std::vector<std::string>& args, uint64_t seed,
                    const std::string& level, const std::string& dataDir, std::string& error) {
  // Checked before the file is opened, because opening it for writing empties a recording already
  // there. The format holds one item a line, so a line break would split the option in two.
  for (const std::string& arg : args)
    if (arg.find_first_of("\r\n") != std::string::npos) {
      error = "an option holds a line break, which a replay file cannot keep";
      return false;
    }
  if (!writer_.Open(path, error)) return false;
  for (const std::string& arg : args) writer_.Arg(arg);
  writer_.Seed(seed);
  writer_.Level(level);
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> names;
  for (auto it = fs::recursive_directory_iterator(dataDir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = fs::relative(it->path(), dataDir, ec).generic_string();
    // The words of a data line are split at white space, so such a name could not be read back.
    if (ec || name.find_first_of(" \t\r\n") != std::string::npos) continue;
    if (it->file_size(ec) > MAX_DATA_FILE) {
      platform::log::Warning("Replay: " + name + " of the data folder is too large to record; the replay starts without it");
      continue;
    }
    names.push_back(name);
  }
  // The folder walk has no fixed order; sorting gives equal folders the same data lines.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    if (std::optional<std::string> bytes = platform::fs::ReadFile(dataDir + "/" + name, MAX_DATA_FILE))
      writer_.Data(name, *bytes);
  return true;
}

void Recorder::Attach(engine::World& world) {
  (void)world;
  // The hook holds this recorder's address until Finish clears it, so the recorder must stay in
  // place until then. Returning true lets the event go on to the game.
  engine::InputSystem::Current().SetInjectionHook([this](const engine::InputSystem::RawEvent& e) {
    // Injected while a frame runs: applied at the start of the next one, so
    // written after this frame's line.
    if (inStep_) pending_.push_back(e);
    else writer_.Event(steps_, e);
    return true;
  });
}

void Recorder::AfterStep(engine::World& world, double dt) {
  inStep_ = false;
  WorldState state = HashWorld(world);
  writer_.Frame(steps_, dt, state.hash);
  for (const ObjectHash& object : state.objects) {
    auto [it, added] = known_.try_emplace(object.path);
    Known& k = it->second;
    // The path line must come before the first obj line that uses its number, and numbers must
    // rise by one from 0: ReadRecording refuses anything else.
    if (added) {
      k.id = static_cast<uint32_t>(order_.size());
      order_.push_back(object.path);
      writer_.Path(k.id, object.path);
    }
    // `seen` is one past the last frame the object existed in; 0 once gone.
    bool appeared = added || k.seen != steps_;
    // An object that comes back is written even with its old hash, because its gone line made the
    // replayer forget it.
    if (appeared || k.hash != object.hash) writer_.Object(k.id, object.hash);
    k.hash = object.hash;
    k.seen = steps_ + 1;
  }
  // Objects met above now hold steps_ + 1, so steps_ marks those of the previous frame that are
  // missing now. Last seen in frame 4 means 5: at frame 5 that matches, and the object is written
  // as gone once and set to 0, which no later frame equals.
  for (auto& [path, k] : known_)
    if (k.seen == steps_) {
      writer_.Gone(k.id);
      k.seen = 0;
    }
  ++steps_;
  // The count has already moved on, as an event line must carry the number of the frame that
  // follows it.
  for (const engine::InputSystem::RawEvent& e : pending_) writer_.Event(steps_, e);
  pending_.clear();
}

bool Recorder::Finish(engine::World& world) {
  // The hook goes first: once the writer has closed its file, a further event would have nowhere
  // to be written.
  if (engine::InputSystem* input = world.FindSystem<engine::InputSystem>()) input->SetInjectionHook({});
  if (!writer_.Finish(steps_)) {
    platform::log::Error("Replay: the recording could not be written whole");
    return false;
  }
  return true;
}

// ---- replaying -------------------------------------------------------------------

std::string Replayer::Load(const std::string& path) { return ReadRecording(path, recording_); }

std::string Replayer::RunOptions(const Options& command, Options& out) const {
  ParseResult parsed = ParseOptions(recording_.args);
  if (!parsed.error.empty()) return "the recorded options do not parse: " + parsed.error;
  out = parsed.options;
  if (!out.record.empty() || !out.replay.empty()) return "the recorded options record or replay themselves";
  out.headless = command.headless;
  out.verbose = command.verbose;
  out.strict = command.strict;
  out.screenshot = command.screenshot;
  // The seed comes from its own line, since a run started without --seed has one in the file too.
  // The length comes from the recorded frames, so a time limit is dropped.
  out.seed = recording_.seed;
  out.seedGiven = true;
  out.seconds.reset();
  out.replay = command.replay;
  return "";
}

std::string Replayer::RestoreData(const std::string& dir) const {
  namespace fs = std::filesystem;
  for (const auto& [name, bytes] : recording_.dataFiles) {
    // ReadRecording accepts just relative names without ".." parts, which this join relies on.
    fs::path target = fs::path(dir) / name;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (!platform::fs::WriteFileAtomic(target.string(), bytes)) return "cannot write " + target.string();
  }
  return "";
}

void Replayer::Attach(engine::World& world) {
  (void)world;
  // Live input (the window, the bot's solver) is dropped: only the recording plays.
  engine::InputSystem::Current().SetInjectionHook([this](const engine::InputSystem::RawEvent&) { return injecting_; });
}

// Needs Done() to be false, since the time step is read without a range check. Events are in frame
// order, so one cursor moving forward finds them, and injecting_ is what lets them past the hook.
double Replayer::BeforeStep(engine::World& world) {
  (void)world;
  engine::InputSystem& input = engine::InputSystem::Current();
  injecting_ = true;
  for (; nextEvent_ < recording_.events.size() && recording_.events[nextEvent_].frame == frame_; ++nextEvent_)
    input.Inject(recording_.events[nextEvent_].event);
  injecting_ = false;
  return recording_.dt[frame_];
}

// The changes are applied even when the hashes agree: they are differences from earlier frames,
// and a later report needs their sum.
bool Replayer::AfterStep(engine::World& world) {
  for (; nextChange_ < recording_.changes.size() && recording_.changes[nextChange_].frame == frame_; ++nextChange_) {
    const ObjectChange& c = recording_.changes[nextChange_];
    if (c.gone) expected_.erase(c.path);
    else expected_[c.path] = c.hash;
  }
  WorldState state = HashWorld(world);
  uint64_t frame = frame_++;
  if (state.hash == recording_.hashes[frame]) return true;
  Report(frame, state);
  return false;
}

void Replayer::Report(uint64_t frame, const WorldState& state) const {
  platform::log::Error("Replay: frame " + std::to_string(frame) + " differs from the recording (state " +
                       HashText(state.hash) + ", recorded " + HashText(recording_.hashes[frame]) + ")");
  std::unordered_map<std::string, uint32_t> ids;
  for (uint32_t id = 0; id < recording_.paths.size(); ++id) ids.emplace(recording_.paths[id], id);
  std::vector<std::string> differ;
  std::unordered_map<uint32_t, bool> matched;
  for (const ObjectHash& object : state.objects) {
    auto id = ids.find(object.path);
    // A path that was never named and one that is not alive at this frame both end at
    // expected_.end().
    auto want = id == ids.end() ? expected_.end() : expected_.find(id->second);
    if (want == expected_.end()) differ.push_back(object.path + " (not in the recording)");
    else if (want->second != object.hash) differ.push_back(object.path);
    if (want != expected_.end()) matched[want->first] = true;
  }
  for (const auto& [id, hash] : expected_)
    if (!matched.count(id)) differ.push_back(recording_.paths[id] + " (missing)");
  std::sort(differ.begin(), differ.end());
  std::string list;
  for (size_t i = 0; i < differ.size() && i < MAX_NAMED_OBJECTS; ++i) {
    if (i) list += ", ";
    list += differ[i];
  }
  if (differ.size() > MAX_NAMED_OBJECTS) list += " and " + std::to_string(differ.size() - MAX_NAMED_OBJECTS) + " more";
  if (differ.empty()) list = "none (the game clock differs)";
  platform::log::Error("Replay: objects that differ at frame " + std::to_string(frame) + ": " + list);
}

}  // namespace app
