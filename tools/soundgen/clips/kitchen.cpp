// Food handling: a knife cut on a board, and donuts lifted off and dropped
// onto their pegs.

#include <cmath>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {

Clip KnifeSlice(Rng& rng) {
  // The blade's swish, a faint metallic ring, then the tock on the board.
  const double board = 0.11;
  Buffer out;
  Curve centre{{0.0, 2500.0}, {board, 7000.0}};
  Curve swish{{0.0, 0.0}, {board * 0.75, 0.8}, {board, 0.1}};
  MixAt(out, NoiseSweep(rng, centre, swish, 1.2), 0.0, 1.0);
  MixAt(out, Struck(3100.0, {{1.0, 0.12, 0.15}, {1.41, 0.08, 0.12}, {2.13, 0.05, 0.08}}), 0.02, 1.0);
  MixAt(out, Struck(380.0, {{1.0, 1.0, 0.035}, {2.4, 0.4, 0.018}, {4.1, 0.2, 0.01}}), board, 0.8);
  MixAt(out, NoiseBurst(rng, 0.004, 800.0, 6000.0), board, 0.5);
  MixAt(out, Thump(160.0, 90.0, 0.015, 0.03), board, 0.4);
  AddReverb(out, 0.1, 0.3, 0.6, 0.15);
  return FinishOneShot(std::move(out), 0.03);
}

Clip DonutDown(Rng& rng) {
  // A soft "plomp": a falling pitch with a cushioned thud and a wooden tok.
  Buffer out(FramesFor(0.3), 0.0f);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double hz = 190.0 + 330.0 * std::exp(-t / 0.035);
    out[i] = static_cast<float>(std::sin(TWO_PI * phase) * AttackDecay(t, 0.002, 0.06));
    phase += hz * DT;
  }
  MixAt(out, Thump(110.0, 70.0, 0.02, 0.05), 0.0, 0.6);
  MixAt(out, Struck(640.0, {{1.0, 0.25, 0.03}, {2.7, 0.08, 0.015}}), 0.004, 1.0);
  MixAt(out, NoiseBurst(rng, 0.01, 150.0, 1200.0), 0.0, 0.25);
  return FinishOneShot(std::move(out), 0.03);
}

Clip DonutUp(Rng& rng) {
  // A light rising "fwip" with a breath of air, lifting off the peg.
  Buffer out(FramesFor(0.22), 0.0f);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double hz = 260.0 + 520.0 * (1.0 - std::exp(-t / 0.04));
    out[i] = static_cast<float>(std::sin(TWO_PI * phase) * AttackDecay(t, 0.006, 0.05));
    phase += hz * DT;
  }
  Curve centre{{0.0, 800.0}, {0.1, 3000.0}};
  Curve air{{0.0, 0.0}, {0.05, 0.35}, {0.1, 0.0}};
  MixAt(out, NoiseSweep(rng, centre, air, 1.5), 0.0, 1.0);
  MixAt(out, Chime(1568.0, 0.05, 0.3), 0.06, 0.18);
  return FinishOneShot(std::move(out), 0.03);
}

}  // namespace soundgen
