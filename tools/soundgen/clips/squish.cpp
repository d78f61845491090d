// Squishes: a resonant low-pass "squelch" falling through the vowels, a soft
// blob of falling pitch and a few wet little bubbles.

#include <cmath>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {
namespace {

struct SquishShape {
  double fromHz, toHz;        // squelch filter sweep
  double sweep;               // seconds
  double tau;                 // decay of the squelch
  double blobFrom, blobTo;    // pitch of the blob
  int bubbles;
};

Buffer Squelch(Rng& rng, const SquishShape& s) {
  Buffer out(FramesFor(s.sweep + s.tau * 6.0), 0.0f);
  PinkNoise pink;
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double u = std::min(1.0, t / s.sweep);
    filter.Set(s.fromHz * std::pow(s.toHz / s.fromHz, u), 4.0);
    out[i] = filter.Low(pink.Next(rng) * 2.5f) * static_cast<float>(AttackDecay(t, 0.004, s.tau));
  }
  return out;
}

}  // namespace

Clip ImpactSquishy(Rng& rng, int variant) {
  static const SquishShape SHAPES[] = {
      {2200.0, 400.0, 0.10, 0.06, 360.0, 140.0, 5},
      {1800.0, 300.0, 0.14, 0.08, 300.0, 110.0, 7},
      {1500.0, 250.0, 0.18, 0.10, 250.0, 90.0, 9},
  };
  const SquishShape& s = SHAPES[variant < 0 || variant > 2 ? 0 : variant];
  Buffer out;
  MixAt(out, Squelch(rng, s), 0.0, 1.0);
  MixAt(out, Thump(s.blobFrom, s.blobTo, s.sweep * 0.5, s.tau * 0.8), 0.0, 0.55);
  for (int k = 0; k < s.bubbles; ++k)
    MixAt(out, Bubble(rng.LogRange(900.0, 2600.0), 0.6, rng.Range(0.003, 0.008)), rng.Range(0.01, s.sweep + 0.06),
          static_cast<float>(rng.Range(0.12, 0.3)));
  if (variant == 2) MixAt(out, Squelch(rng, {1200.0, 300.0, 0.08, 0.05, 0, 0, 0}), 0.12, 0.5);  // second squelch
  return FinishOneShot(std::move(out), 0.03);
}

}  // namespace soundgen
