// Small whooshes: noise through a band-pass that sweeps, shaped like air
// rushing past, with a faint whistle riding the sweep.

#include <cmath>

#include "tools/soundgen/clips/clips.h"

namespace soundgen {
namespace {

struct Swish {
  double start;      // seconds into the clip
  double length;     // seconds
  double fromHz, peakHz, toHz;
  double peakAt;     // 0..1, where the swish is loudest and highest
  double whistle;    // level of the tonal "whoop"
};

void AddSwish(Buffer& out, const Swish& s, Rng& rng) {
  Svf body, air;
  PinkNoise pink;
  Oscillator tone(Wave::SINE);
  size_t at = FramesFor(s.start);
  size_t n = FramesFor(s.length);
  if (out.size() < at + n) out.resize(at + n, 0.0f);
  // Exponent that puts the envelope's maximum at peakAt.
  double shape = std::log(0.5) / std::log(s.peakAt);
  for (size_t i = 0; i < n; ++i) {
    double u = static_cast<double>(i) / static_cast<double>(n);
    double hz = u < s.peakAt ? s.fromHz * std::pow(s.peakHz / s.fromHz, u / s.peakAt)
                             : s.peakHz * std::pow(s.toHz / s.peakHz, (u - s.peakAt) / (1.0 - s.peakAt));
    double env = std::pow(std::sin(PI * std::pow(u, shape)), 2.0);
    body.Set(hz, 1.6);
    air.Set(hz * 2.1, 3.5);
    float white = static_cast<float>(rng.Bipolar());
    float warm = pink.Next(rng) * 2.5f;
    double x = body.Band(warm) + 0.35 * air.Band(white) + s.whistle * tone.Next(hz * 0.5);
    out[at + i] += static_cast<float>(env * x);
  }
}

}  // namespace

Clip WhoopSmall(Rng& rng, int variant) {
  Buffer out;
  switch (variant) {
    case 0:  // rising swish
      AddSwish(out, {0.0, 0.26, 500.0, 2600.0, 1500.0, 0.65, 0.10}, rng);
      break;
    case 1:  // falling swish
      AddSwish(out, {0.0, 0.30, 2200.0, 2800.0, 650.0, 0.35, 0.08}, rng);
      break;
    case 2:  // up and over: a rounder "whoop"
      AddSwish(out, {0.0, 0.34, 450.0, 1900.0, 500.0, 0.5, 0.18}, rng);
      break;
    default:  // a quick double swish, like a flick of the wrist
      AddSwish(out, {0.0, 0.14, 700.0, 2400.0, 1200.0, 0.6, 0.06}, rng);
      AddSwish(out, {0.12, 0.18, 800.0, 3000.0, 1000.0, 0.55, 0.06}, rng);
      break;
  }
  return FinishOneShot(std::move(out), 0.01);
}

}  // namespace soundgen
