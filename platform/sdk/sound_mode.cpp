/*
 * Holds the current sound mode as text and passes changes to one handler. Setup comes first: until
 * then the mode reads as empty and ReportChange calls nobody.
 */
#include "platform/sdk/sdk.h"

namespace platform::sdk {

namespace {

// A desktop has no ringer switch: it is always in the normal mode.
constexpr const char* DESKTOP_MODE = "normal";

struct DetectorState {
  bool setUp = false;
  bool listening = false;
  std::string mode = DESKTOP_MODE;
  SoundModeDetector::ChangeHandler handler;
};

DetectorState& State() {
  static DetectorState state;
  return state;
}

}  // namespace

void SoundModeDetector::Setup() {
  DetectorState& state = State();
  state.setUp = true;
  // Setup also starts listening, so StartListeningSoundModeChange is needed only after a stop.
  state.listening = true;
}

bool SoundModeDetector::IsSetUp() { return State().setUp; }

void SoundModeDetector::StartListeningSoundModeChange() {
  if (State().setUp) State().listening = true;
}

void SoundModeDetector::StopListeningSoundModeChange() { State().listening = false; }

bool SoundModeDetector::IsListening() { return State().listening; }

std::string SoundModeDetector::GetSoundMode() { return State().setUp ? State().mode : std::string(); }

void SoundModeDetector::SetChangeHandler(ChangeHandler handler) { State().handler = std::move(handler); }

void SoundModeDetector::ReportChange(std::string mode) {
  DetectorState& state = State();
  // Stored even when no handler will be told, so GetSoundMode gives the latest mode after changes
  // that came while listening was off.
  state.mode = std::move(mode);
  if (state.setUp && state.listening && state.handler) {
    ChangeHandler handler = state.handler;  // the handler may replace itself
    handler(state.mode);
  }
}

// Drops the handler too and returns to the state before Setup.
void SoundModeDetector::Reset() { State() = DetectorState{}; }

}  // namespace platform::sdk
