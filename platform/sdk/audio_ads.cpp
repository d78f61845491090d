/*
 * Plays out audio ads on a clock that only Tick moves. A unit goes round from waiting to available
 * to playing and back to waiting. State changes take effect at once, while the matching events are
 * queued and delivered at the end of Tick, so handlers don't run inside ShowAd, CloseAd or the
 * loop over the units. Units may be created before the SDK is initialised, but none gets an ad
 * until then.
 */
#include <algorithm>
#include <map>

#include "platform/log/log.h"
#include "platform/sdk/sdk.h"

namespace platform::sdk {

namespace {

struct Unit {
  AudioAdUnitState state;
  AudioAdUnitEvents events;
  double availableAt = 0;  // SDK time at which an ad becomes available
};

struct Pending {
  std::function<void()> deliver;
};

struct State {
  AudioAdsSettings settings;
  bool initialized = false, starting = false, paused = false;
  double initAt = 0;
  std::function<void()> finishedHandler;
  double now = 0;
  int nextId = 1;
  std::map<int, Unit> units;
  std::vector<Pending> queue;
};

State& S() {
  static State state;
  return state;
}

// The pointer stays good while other units come and go, since map nodes do not move; erasing this
// unit or calling Reset ends it.
Unit* Find(int id) {
  auto it = S().units.find(id);
  return it == S().units.end() ? nullptr : &it->second;
}

// Queues an event of unit id; a unit destroyed meanwhile gets nothing.
template <class F>
void Emit(int id, F call) {
  // Captures the id instead of a pointer and looks the unit up at delivery. The handlers used are
  // therefore the ones set at that time, not those in place when the event was queued.
  S().queue.push_back({[id, call] {
    // A copy: a handler may destroy its own unit.
    if (Unit* unit = Find(id)) {
      AudioAdUnitEvents events = unit->events;
      call(events);
    }
  }});
}

// Queues an event just on a real change, so Tick and ShowAd can call it without sending the same
// value twice.
void SetAvailable(Unit& unit, bool available) {
  if (unit.state.available == available) return;
  unit.state.available = available;
  Emit(unit.state.id, [available](AudioAdUnitEvents& e) {
    if (e.availabilityChanged) e.availabilityChanged(available);
  });
}

// Shared by CloseAd and by an ad that ran to its end. The wait for the next ad starts here: ending
// at clock 10 with the default 3 seconds makes the next one due at 13.
void EndAd(Unit& unit) {
  unit.state.playing = false;
  unit.state.elapsed = 0;
  unit.availableAt = S().now + S().settings.availableAfterSeconds;
  Emit(unit.state.id, [](AudioAdUnitEvents& e) {
    if (e.closed) e.closed();
  });
}

}  // namespace

void AudioAds::Configure(AudioAdsSettings settings) { S().settings = settings; }
const AudioAdsSettings& AudioAds::Settings() { return S().settings; }
bool AudioAds::IsInitialized() { return S().initialized; }
void AudioAds::SetLogLevelDebug() { log::Info("AudioAds: log level debug"); }
void AudioAds::SetInitializationFinishedHandler(std::function<void()> handler) {
  S().finishedHandler = std::move(handler);
}

// Merely sets the due time; Tick completes the start. Calls made while starting or after it are
// ignored.
void AudioAds::Initialize(const std::string& appKey) {
  State& s = S();
  if (s.initialized || s.starting) return;
  if (appKey.empty()) {
    log::Warning("AudioAds: not started: the app key is empty");
    return;
  }
  s.starting = true;
  s.initAt = s.now + s.settings.initSeconds;
}

void AudioAds::OnPause(bool paused) { S().paused = paused; }
bool AudioAds::IsPaused() { return S().paused; }

int AudioAds::CreateUnit(AudioAdType type) {
  State& s = S();
  Unit unit;
  unit.state.id = s.nextId++;
  unit.state.type = type;
  // Counts from creation, even if the SDK is not initialised yet. If this time passes first, the
  // ad appears in the Tick that completes the initialisation.
  unit.availableAt = s.now + s.settings.availableAfterSeconds;
  s.units[unit.state.id] = unit;
  return unit.state.id;
}

void AudioAds::DestroyUnit(int id) { S().units.erase(id); }
bool AudioAds::HasUnit(int id) { return Find(id) != nullptr; }

void AudioAds::SetLogo(int id, AudioAdAnchor anchor, int x, int y, int size) {
  if (Unit* u = Find(id)) {
    u->state.logoAnchor = anchor;
    u->state.logoX = x;
    u->state.logoY = y;
    u->state.logoSize = size;
  }
}

void AudioAds::SetPopup(int id, AudioAdAnchor anchor, int x, int y) {
  if (Unit* u = Find(id)) {
    u->state.hasPopup = true;
    u->state.popupAnchor = anchor;
    u->state.popupX = x;
    u->state.popupY = y;
  }
}

void AudioAds::SetReward(int id, const std::string& type, float value) {
  if (Unit* u = Find(id)) {
    u->state.rewardType = type;
    u->state.rewardValue = value;
  }
}

void AudioAds::SetActionButton(int id, AudioAdActionButton button, double delaySeconds) {
  if (Unit* u = Find(id)) {
    u->state.button = button;
    u->state.buttonDelay = delaySeconds;
  }
}

void AudioAds::SetEvents(int id, AudioAdUnitEvents events) {
  if (Unit* u = Find(id)) u->events = std::move(events);
}

bool AudioAds::IsAdAvailable(int id) {
  Unit* u = Find(id);
  return u && u->state.available;
}

// Does nothing for an unknown unit, one without an ad or one already playing. The order of the
// calls makes availabilityChanged(false) arrive before shown and impression.
void AudioAds::ShowAd(int id) {
  Unit* u = Find(id);
  if (!u || !u->state.available || u->state.playing) return;
  u->state.playing = true;
  u->state.elapsed = 0;
  SetAvailable(*u, false);
  Emit(id, [](AudioAdUnitEvents& e) {
    if (e.shown) e.shown();
    if (e.impression) e.impression("{\"network\":\"HouseAudio\"}");
  });
}

// Closing early sends closed but no reward, because the reward is queued in Tick when the full
// length has run.
void AudioAds::CloseAd(int id) {
  Unit* u = Find(id);
  if (u && u->state.playing) EndAd(*u);
}

std::vector<AudioAdUnitState> AudioAds::Units() {
  std::vector<AudioAdUnitState> out;
  for (const auto& [id, unit] : S().units) out.push_back(unit.state);
  return out;
}

// Each unit makes at most one step per call. With the defaults, Tick(100) on a playing ad ends it
// and sets the next one due 3 seconds later, so it takes another Tick to become available, however
// long this one was.
void AudioAds::Tick(double seconds) {
  State& s = S();
  // Zero or negative time leaves the clock alone, yet the call still delivers waiting events. A
  // pause does not stop this clock: only the playing time below stands still, and waiting units
  // still get their ads.
  if (seconds > 0) s.now += seconds;
  if (s.starting && s.now >= s.initAt) {
    s.starting = false;
    s.initialized = true;
    s.queue.push_back({[] {
      if (S().finishedHandler) S().finishedHandler();
    }});
  }
  for (auto& [id, unit] : s.units) {
    if (unit.state.playing) {
      // Audio keeps its own pace, but a paused app hears nothing.
      if (!s.paused) unit.state.elapsed += std::max(0.0, seconds);
      if (unit.state.elapsed >= s.settings.adSeconds) {
        // Queued before EndAd so that the reward handler runs before closed. The amount is copied
        // now, so a later SetReward does not change it.
        if (unit.state.type == AudioAdType::REWARDED_AUDIO_LOGO_AD) {
          float amount = unit.state.rewardValue;
          Emit(id, [amount](AudioAdUnitEvents& e) {
            if (e.reward) e.reward(amount);
          });
        }
        EndAd(unit);
      }
    } else if (s.initialized && s.settings.fill && !unit.state.available && s.now >= unit.availableAt) {
      SetAvailable(unit, true);
    }
  }
  // The queue is emptied before any handler runs. A handler that calls ShowAd thus adds to the
  // fresh queue, not to the list being walked, and those events come with the next Tick.
  std::vector<Pending> due = std::move(s.queue);
  s.queue.clear();
  for (Pending& p : due) p.deliver();
}

// Drops undelivered events along with units and handlers, and unit ids start at 1 again.
void AudioAds::Reset() { S() = State{}; }

}  // namespace platform::sdk
