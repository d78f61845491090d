#pragma once
// Voices shared by several clips. Each returns a mono buffer that starts at
// the voice's onset; clips mix them in at their own times and levels.

#include <vector>

#include "tools/soundgen/synth/dsp.h"

namespace soundgen {

// One partial of a struck body: frequency as a ratio of the fundamental,
// relative level and the time constant of its exponential decay in seconds.
struct Mode {
  double ratio;
  double gain;
  double decay;
};

// Sum of decaying sines: bars, bells, wood, metal, glass, ice. Lasts until the
// slowest mode is 60 dB down; modes above the audio band are skipped.
Buffer Struck(double hz, const std::vector<Mode>& modes, double attack = 0.0005);

// Glockenspiel-like chime with the partials of a free bar; brightness 0..1
// sets how much of the upper partials rings.
Buffer Chime(double hz, double decay, double brightness = 1.0);

// Plucked string (Karplus-Strong with a fractional tuning all-pass), damped
// after `seconds`. `ring` is the time to decay by 60 dB, brightness 0..1.
Buffer Pluck(double hz, double seconds, double ring, double brightness, Rng& rng);

// Noise through a band-pass whose centre (Hz) and level follow curves over
// the buffer's duration, which is centre.End().
Buffer NoiseSweep(Rng& rng, const Curve& centreHz, const Curve& level, double q, bool pink = false);

// A sine whose pitch falls from startHz to endHz (time constant pitchTau) and
// whose level decays with ampTau: kicks, thuds, the body of a punch.
Buffer Thump(double startHz, double endHz, double pitchTau, double ampTau);

// An air bubble in water: a sine whose pitch rises by `rise` (0.3 = 30 %)
// over its ring, decaying with tau.
Buffer Bubble(double hz, double rise, double tau);

// A short band-limited noise burst: the contact tick of hits and clicks.
Buffer NoiseBurst(Rng& rng, double tau, double lowCutHz, double highCutHz);

}  // namespace soundgen
