// Interface blips: short, clean and pitched, so they read as buttons rather
// than as events in the game world.

#include <cmath>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {
namespace {

// A soft mallet blip: a sine with a touch of second and third harmonic.
Buffer Blip(double hz, double decay, double brightness) {
  return Struck(hz, {{1.0, 1.0, decay}, {2.0, 0.22 * brightness, decay * 0.5}, {3.0, 0.08 * brightness, decay * 0.3}},
                0.0015);
}

}  // namespace

Clip UiAccept(Rng&) {
  Buffer out;
  MixAt(out, Blip(MidiHz(83), 0.045, 1.0), 0.0, 0.7);   // B5
  MixAt(out, Blip(MidiHz(88), 0.11, 1.0), 0.065, 1.0);  // E6: up a fourth, "yes"
  AddReverb(out, 0.15, 0.2, 0.6, 0.2);
  return FinishOneShot(std::move(out));
}

Clip UiBack(Rng&) {
  Buffer out;
  MixAt(out, Blip(MidiHz(81), 0.04, 0.5), 0.0, 0.8);   // A5
  MixAt(out, Blip(MidiHz(76), 0.09, 0.5), 0.06, 1.0);  // E5: down, softer
  AddReverb(out, 0.14, 0.2, 0.6, 0.2);
  return FinishOneShot(std::move(out));
}

Clip UiReset(Rng& rng) {
  // A quick falling "rewind" trill, then a small tick that lands it.
  const double length = 0.24;
  Buffer out(FramesFor(length), 0.0f);
  Oscillator tone(Wave::TRIANGLE);
  Svf air(2000.0, 2.0);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double u = t / length;
    double hz = 1400.0 * std::pow(350.0 / 1400.0, u);
    double trill = 0.6 + 0.4 * std::cos(TWO_PI * phase);
    phase += 26.0 * DT;
    double env = std::sin(PI * std::pow(u, 0.6));
    air.Set(hz * 2.0, 2.0);
    float noise = air.Band(static_cast<float>(rng.Bipolar()));
    out[i] = static_cast<float>(env * trill * (0.8 * tone.Next(hz) + 0.25 * noise));
  }
  MixAt(out, Blip(MidiHz(84), 0.07, 0.8), 0.235, 0.9);  // C6 tick
  AddReverb(out, 0.14, 0.2, 0.6, 0.2);
  return FinishOneShot(std::move(out));
}

}  // namespace soundgen
