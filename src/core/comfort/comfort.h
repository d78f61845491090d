#pragma once
// The player's comfort options: reduced motion, larger texts, a colour-blind
// palette and the delay between what the player sees and hears and their tap.
// They are stored with the sound settings (the SoundSystem reads and writes
// them under "AUDIO_SETTING") and reach the running world through Comfort:
//
//   ComfortSetting wanted = Comfort::Current();
//   wanted.reducedMotion = true;
//   Comfort::Apply(wanted);        // engine switches follow at once
//   if (Comfort::ReducedMotion()) ...
//
// Nothing here changes a game's rules: motion, text size and colours only
// change what is drawn, and the tap delay only moves when a timing game
// judges a tap. Main thread only.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"

struct ComfortSetting {
  // Upper bound of a stored tap delay, milliseconds: beyond it a player is
  // not late but playing another beat.
  static constexpr int MAX_TAP_DELAY_MS = 250;
  // What "larger texts" multiplies every UI text by.
  static constexpr float LARGER_TEXT_SCALE = 1.2f;

  bool reducedMotion = false;
  bool largerTexts = false;
  bool colorBlind = false;
  int tapDelayMs = 0;  // 0 .. MAX_TAP_DELAY_MS

  float TextScale() const { return largerTexts ? LARGER_TEXT_SCALE : 1.0f; }
  float TapDelaySeconds() const { return static_cast<float>(tapDelayMs) / 1000.0f; }
  bool IsDefault() const { return *this == ComfortSetting(); }

  // The stored form, one JSON object with exactly these four keys in this
  // order: {"reducedMotion":false,"largerTexts":false,"colorBlind":false,"tapDelayMs":0}.
  nlohmann::ordered_json ToJson() const;
  // Reads the stored form. Missing keys keep their defaults, unknown keys are
  // ignored, a delay is rounded and clamped to 0 .. MAX_TAP_DELAY_MS; a value
  // that is not an object, or a key of the wrong type, fails with the reason
  // in `error` and leaves `out` untouched.
  static bool FromJson(const nlohmann::ordered_json& j, ComfortSetting& out, std::string& error);

  friend bool operator==(const ComfortSetting&, const ComfortSetting&) = default;
};

// The delay a player's taps run behind a beat, from a calibration: beats and
// taps in seconds on one clock, in the order they happened. Each tap is
// paired with the nearest beat; pairs further apart than half the beat
// interval (or than 0.5 s with a single beat), and taps before their beat by
// more than EARLY_SLACK, are outliers and dropped; the median of the rest
// drops the lone stragglers as well, and the result is their mean. Fails
// (returns false, `delayMs` untouched) with fewer than MIN_TAPS usable taps.
// The result is clamped to 0 .. MAX_TAP_DELAY_MS. Costs taps x beats.
struct TapDelayEstimate {
  static constexpr int MIN_TAPS = 4;
  static constexpr float EARLY_SLACK = 0.03f;  // a tap this much early still counts, as 0
  static constexpr float MEDIAN_BAND = 0.08f;  // kept taps lie this close to the median, seconds
  static bool Estimate(std::span<const double> beats, std::span<const double> taps, int& delayMs, std::string* why = nullptr);
};

namespace Comfort {

inline constexpr const char* TAG = "[Comfort]";
// The colour-blind palette, a resource: {"swaps": [{"from": "#E23B3B", "to": "#D55E00"}, ...]}.
inline constexpr const char* PALETTE_PATH = "Settings/ColorBlindPalette";

// The options in force (the defaults until the sound system has read the store).
const ComfortSetting& Current();
// Makes `setting` the options in force and applies the engine's parts to the
// running world: still UI motion, the text scale, the palette's colour
// swaps (PALETTE_PATH, read when the palette is on; a bad file logs one line and
// swaps nothing). Does not store anything: SoundSystem::SetComfort does.
void Apply(const ComfortSetting& setting);
// Back to the defaults without touching the world (which may be going away
// with the sound system that calls it).
void Reset();

inline bool ReducedMotion() { return Current().reducedMotion; }
// Seconds a timing game moves its judgement back: a tap at time t is judged
// as if it came at t - TapDelay().
inline float TapDelay() { return Current().TapDelaySeconds(); }

// Reduced motion for the win confetti: fewer, smaller particles over a
// shorter life, never repeating. Does nothing without reduced motion.
void CalmConfetti(engine::GameObject* confetti);

}  // namespace Comfort
