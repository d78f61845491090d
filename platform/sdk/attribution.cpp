/*
 * Turns each report into an AttributionEvent, writes it as one JSON line to a local events file
 * and hands it to the registered hooks. The public report methods just fill the event; Log does
 * the rest. CreateInstance has to come first, because Log drops reports made without an instance.
 * Reports made between CreateInstance and Start wait in memory, and Start loads the user id and
 * then writes them in the order they came. All of this shares one static state without a lock.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/stored_id.h"

namespace platform::sdk {

namespace {

constexpr const char* FOLDER = "Attribution";

// Keeps the moment of the report beside the event, so a line written late by Start still carries
// the time at which the report was made.
struct Pending {
  AttributionEvent event;
  std::int64_t time = 0;
};

struct AttributionState {
  bool instance = false;
  bool started = false;
  std::string userId;
  std::vector<Pending> pending;  // logged before Start
  // Ordered by id, and ids only grow, so hooks run in the order they were added.
  std::map<int, Attribution::EventHook> hooks;
  int nextHook = 1;
  bool writeFailureLogged = false;
};

AttributionState& State() {
  static AttributionState state;
  return state;
}

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string PlacementName(int type) {
  switch (type) {
    case 0: return "BANNER";
    case 1: return "INTERSTITIAL";
    case 2: return "REWARDED_VIDEO";
    default: return "UNKNOWN";
  }
}

// The meaning of name, index and value depends on the kind: for "level_start" name is the level,
// while for an "ad_" kind name is the unit id and index the placement type. A "rate" event matches
// no branch and gets just time, userId and kind. The ordered_json type keeps the keys in the order
// they are set here.
nlohmann::ordered_json ToJson(const AttributionEvent& e, std::int64_t time, const std::string& userId) {
  nlohmann::ordered_json j;
  j["time"] = time;
  j["userId"] = userId;
  j["kind"] = e.kind;
  if (e.kind == "event") {
    j["name"] = e.name;
    j["value"] = e.value;
  } else if (e.kind == "level_start" || e.kind == "level_end") {
    j["index"] = e.index;
    j["level"] = e.name;
    if (e.kind == "level_end") j["success"] = e.success;
  } else if (e.kind.rfind("ad_", 0) == 0) {
    j["unitId"] = e.name;
    j["placementType"] = PlacementName(e.index);
    if (e.kind == "ad_revenue") {
      j["placement"] = e.value;
      j["network"] = e.network;
      j["revenue"] = e.revenue;
      j["currency"] = e.currency;
    } else {
      j["placement"] = -1;  // the game names no placement
    }
  }
  return j;
}

// Opens and closes the file for each line, so no handle outlives a call. The user id is read from
// the state at this point, not stored with the event, which is why Start must set it before
// writing the queue.
void Append(const AttributionEvent& event, std::int64_t time) {
  AttributionState& state = State();
  std::string path = Attribution::EventLogPath();
  fs::CreateDirectories(std::filesystem::path(path).parent_path().string());
  std::ofstream out(path, std::ios::app | std::ios::binary);
  // Texts that are not UTF-8 are written with replacement characters rather
  // than losing the line.
  out << ToJson(event, time, state.userId).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  // Flushed before the check so that a failed write shows in the stream's state; a failed open
  // shows there too. The flag keeps a full disk, say, from logging an error for each event.
  out.flush();
  if (!out && !state.writeFailureLogged) {
    state.writeFailureLogged = true;
    log::Error("Attribution: cannot append to " + path + "; events of this run are not kept");
  }
}

// The common end of all report methods. Hooks are called at once even when the event itself is
// still waiting for Start.
void Log(AttributionEvent event) {
  AttributionState& state = State();
  if (!state.instance) {
    log::Warning("Attribution: no instance yet; dropped the " + event.kind + " report \"" + event.name + "\"");
    return;
  }
  std::int64_t time = NowMs();
  if (state.started) {
    Append(event, time);
  } else {
    state.pending.push_back({event, time});
  }
  // A hook may add or remove hooks: call a copy.
  auto hooks = state.hooks;
  // Because of the copy, a hook removed by an earlier hook still gets this event, and a hook added
  // now gets its first one with the next report.
  for (auto& [id, hook] : hooks)
    if (hook) hook(event);
}

void LogAd(const char* kind, std::string_view unitId, AdPlacementType type) {
  AttributionEvent event;
  event.kind = kind;
  event.name = std::string(unitId);
  event.index = static_cast<int>(type);
  Log(std::move(event));
}

}  // namespace

void Attribution::CreateInstance() { State().instance = true; }

bool Attribution::HasInstance() { return State().instance; }

// A second call returns early, so the queue is written once and the user id stays the same for the
// launch.
void Attribution::Start() {
  AttributionState& state = State();
  if (!state.instance) {
    log::Warning("Attribution: Start without an instance; nothing started");
    return;
  }
  if (state.started) return;
  state.userId = detail::LoadOrMakeId(std::string(FOLDER) + "/user_id",
                                      [](const std::string& id) { return IsUuidText(id); }, RandomUuidV4,
                                      "Attribution: ");
  state.started = true;
  // The queue goes straight to Append rather than through Log, since the hooks already saw these
  // events when they were reported and would otherwise run twice.
  std::vector<Pending> pending = std::move(state.pending);
  state.pending.clear();
  for (const Pending& p : pending) Append(p.event, p.time);
}

bool Attribution::IsStarted() { return State().started; }

// Empty until Start has run, because the id is not loaded before that.
std::string Attribution::UserId() { return State().started ? State().userId : std::string(); }

void Attribution::LogEvent(std::string_view name, std::string_view value) {
  AttributionEvent event;
  event.kind = "event";
  event.name = std::string(name);
  event.value = std::string(value);
  Log(std::move(event));
}

void Attribution::LevelStart(int index, std::string_view levelName) {
  AttributionEvent event;
  event.kind = "level_start";
  event.name = std::string(levelName);
  event.index = index;
  Log(std::move(event));
}

void Attribution::LevelEnd(int index, std::string_view levelName, bool success) {
  AttributionEvent event;
  event.kind = "level_end";
  event.name = std::string(levelName);
  event.index = index;
  event.success = success;
  Log(std::move(event));
}

void Attribution::RateApp() {
  AttributionEvent event;
  event.kind = "rate";
  Log(std::move(event));
}

void Attribution::AdLoad(std::string_view unitId, AdPlacementType type) { LogAd("ad_load", unitId, type); }
void Attribution::AdImpression(std::string_view unitId, AdPlacementType type) { LogAd("ad_impression", unitId, type); }
void Attribution::AdClick(std::string_view unitId, AdPlacementType type) { LogAd("ad_click", unitId, type); }
void Attribution::AdClose(std::string_view unitId, AdPlacementType type) { LogAd("ad_close", unitId, type); }

// The placement travels in the event's value field and the unit id in name; ToJson puts them back
// under "placement" and "unitId".
void Attribution::ReportAdRevenue(const AdRevenue& revenue) {
  AttributionEvent event;
  event.kind = "ad_revenue";
  event.name = revenue.unitId;
  event.value = revenue.placement;
  event.index = static_cast<int>(revenue.type);
  event.revenue = revenue.revenue;
  event.network = revenue.network;
  event.currency = revenue.currency;
  Log(std::move(event));
}

int Attribution::AddEventHook(EventHook hook) {
  AttributionState& state = State();
  int id = state.nextHook++;
  state.hooks[id] = std::move(hook);
  return id;
}

void Attribution::RemoveEventHook(int id) { State().hooks.erase(id); }

std::string Attribution::EventLogPath() {
  return (std::filesystem::path(fs::PersistentDataPath()) / FOLDER / "events.jsonl").string();
}

// Clears the memory only; the events file stays and later lines are appended to it. CreateInstance
// and Start are needed again. The hook counter is saved first because the fresh state would
// restart it at 1: after hooks 1 and 2, the next one gets 3.
void Attribution::ResetForNewLaunch() {
  int nextHook = State().nextHook;
  State() = AttributionState{};
  State().nextHook = nextHook;  // an old id never removes a new hook
}

}  // namespace platform::sdk
