// A bubble pop: a tick, a fast upward "bloop" and a tiny droplet after it.

#include <cmath>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {

Clip PopBubble(Rng& rng) {
  Buffer out(FramesFor(0.12), 0.0f);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double hz = 450.0 + 1500.0 * (1.0 - std::exp(-t / 0.012));
    out[i] = static_cast<float>(std::sin(TWO_PI * phase) * AttackDecay(t, 0.001, 0.022));
    phase += hz * DT;
  }
  MixAt(out, NoiseBurst(rng, 0.0015, 2000.0, 12000.0), 0.0, 0.35);
  MixAt(out, Bubble(2700.0, 0.4, 0.006), 0.032, 0.3);
  AddReverb(out, 0.12, 0.3, 0.5, 0.15);
  return FinishOneShot(std::move(out), 0.02);
}

}  // namespace soundgen
