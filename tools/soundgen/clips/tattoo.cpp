// A tattoo machine, as a seamless loop: the armature clacks 120 times a
// second, each clack with a needle tick, over a buzzing motor tone. The
// loop holds a whole number of cycles of everything in it.

#include <cmath>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {
namespace {

constexpr double LOOP_SECONDS = 3.0;
constexpr double STROKE_HZ = 120.0;

}  // namespace

Clip TattooGunLoop(Rng& rng) {
  size_t n = FramesFor(LOOP_SECONDS);
  Buffer motor(n, 0.0f);
  Oscillator saw(Wave::SAW, 0.5), whine(Wave::SINE);
  for (size_t i = 0; i < n; ++i) motor[i] = 0.25f * saw.Next(STROKE_HZ) + 0.03f * whine.Next(STROKE_HZ * 15.0);
  Svf body(700.0, 1.5);
  ProcessCircular(motor, [&](float x) { return body.Band(x); });

  Buffer out = motor;
  Buffer clack = Struck(310.0, {{1.0, 1.0, 0.004}, {2.3, 0.6, 0.003}, {4.7, 0.4, 0.002}, {7.9, 0.25, 0.0015}});
  auto strokes = static_cast<int>(std::lround(LOOP_SECONDS * STROKE_HZ));
  for (int k = 0; k < strokes; ++k) {
    double t = k / STROKE_HZ + rng.Range(0.0, 0.00025);  // a hand-built machine is never quite even
    double flutter = 1.0 + 0.15 * std::sin(TWO_PI * 8.0 * t / LOOP_SECONDS);
    auto level = static_cast<float>((1.0 + 0.12 * rng.Bipolar()) * flutter);
    MixAt(out, clack, t, 0.6f * level);
    MixAt(out, NoiseBurst(rng, 0.0006, 2500.0, 10000.0), t, 0.5f * level);
  }
  WrapInto(out, n);
  return FinishLoop({out}, LOOP_SECONDS);
}

}  // namespace soundgen
