// A toilet gobbling something up: a swirling flush that spins faster as it
// drains, gurgling bubbles, and two cartoon gulps at the end.

#include <cmath>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {
namespace {

Buffer Gulp(double fromHz, double toHz, double length) {
  Buffer out(FramesFor(length + 0.25), 0.0f);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double hz = toHz + (fromHz - toHz) * std::exp(-t / (length * 0.4));
    double s = std::sin(TWO_PI * phase) + 0.35 * std::sin(2.0 * TWO_PI * phase);
    out[i] = static_cast<float>(s * AttackDecay(t, 0.003, length * 0.6));
    phase += hz * DT;
  }
  return out;
}

}  // namespace

Clip ToiletEat(Rng& rng) {
  const double flush = 0.95;
  Buffer out(FramesFor(flush), 0.0f);
  PinkNoise pink;
  Svf swirl, rumble(250.0, 0.8);
  double spin = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double u = t / flush;
    spin += (3.0 + 5.0 * u) * DT;  // the vortex speeds up as it drains
    double centre = 1400.0 * std::pow(350.0 / 1400.0, u) * (1.0 + 0.35 * std::sin(TWO_PI * spin));
    swirl.Set(centre, 1.5);
    float noise = pink.Next(rng) * 2.5f;
    double env = std::min(1.0, t / 0.08) * std::pow(1.0 - u, 1.3);
    out[i] = static_cast<float>(env * (swirl.Band(noise) + 0.5 * rumble.Low(noise)));
  }
  for (int k = 0; k < 18; ++k)
    MixAt(out, Bubble(rng.LogRange(250.0, 700.0), 0.8, rng.Range(0.015, 0.03)), rng.Range(0.3, 0.9),
          static_cast<float>(rng.Range(0.15, 0.35)));
  MixAt(out, Gulp(420.0, 150.0, 0.07), 0.72, 0.9);
  MixAt(out, Gulp(330.0, 120.0, 0.06), 0.86, 0.7);
  return FinishOneShot(std::move(out), 0.04);
}

}  // namespace soundgen
