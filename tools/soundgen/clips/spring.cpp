// A cartoon spring: a buzzy tone whose pitch and brightness wobble and
// settle, with a small thunk where it was struck.

#include <cmath>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {

Clip SpringBounce(Rng&) {
  const double length = 0.8;
  Buffer out(FramesFor(length), 0.0f);
  Oscillator buzz(Wave::SAW, 0.5), body(Wave::SINE);
  Svf twang;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double settle = std::exp(-t / 0.22);
    double wobble = std::sin(TWO_PI * 11.0 * t);
    // The pitch climbs a little as it bounces up, the wobble dies away.
    double hz = 210.0 * (1.0 + 0.35 * t) * (1.0 + 0.22 * settle * wobble);
    double cutoff = hz * (2.5 + 5.0 * settle * (0.5 + 0.5 * std::cos(TWO_PI * 11.0 * t)));
    twang.Set(cutoff, 5.0);
    double amp = AttackDecay(t, 0.004, 0.2);
    out[i] = static_cast<float>(amp * (0.45 * twang.Low(buzz.Next(hz)) + 0.55 * body.Next(hz)));
  }
  MixAt(out, Thump(240.0, 130.0, 0.01, 0.02), 0.0, 0.5);
  return FinishOneShot(std::move(out), 0.05);
}

}  // namespace soundgen
