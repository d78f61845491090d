// Hits: a contact tick, the ringing modes of what was hit and a low thud,
// balanced differently for soft, hard, metal and fist.

#include <cmath>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {
namespace {

// Gentle tape-like saturation: adds the harmonics that let low thuds come
// through small phone speakers.
void Saturate(Buffer& buffer, float drive) {
  float norm = 1.0f / std::tanh(drive);
  for (float& x : buffer) x = std::tanh(drive * x) * norm;
}

Buffer LowNoise(Rng& rng, double cutoffHz, double attack, double tau) {
  Buffer out(FramesFor(attack + tau * 7.0), 0.0f);
  PinkNoise pink;
  Svf lp(cutoffHz, 0.7);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = lp.Low(pink.Next(rng) * 2.5f) * static_cast<float>(AttackDecay(static_cast<double>(i) * DT, attack, tau));
  return out;
}

}  // namespace

Clip ImpactSoft(Rng& rng) {
  // Something landing on a cushion: all body, barely any click.
  Buffer out;
  MixAt(out, Thump(150.0, 72.0, 0.03, 0.055), 0.0, 0.9);
  MixAt(out, LowNoise(rng, 900.0, 0.003, 0.035), 0.0, 0.55);
  MixAt(out, Struck(230.0, {{1.0, 0.35, 0.04}, {2.3, 0.12, 0.02}}, 0.002), 0.0, 1.6);
  Saturate(out, 1.3f);
  return FinishOneShot(std::move(out));
}

Clip ImpactHard(Rng& rng, int variant) {
  Buffer out;
  switch (variant) {
    case 0:  // a wooden knock
      MixAt(out, NoiseBurst(rng, 0.003, 1500.0, 9000.0), 0.0, 0.5);
      MixAt(out, Struck(310.0, {{1.0, 1.0, 0.09}, {2.76, 0.5, 0.04}, {5.40, 0.25, 0.02}, {8.93, 0.1, 0.01}}), 0.0, 0.8);
      MixAt(out, Thump(130.0, 62.0, 0.02, 0.08), 0.0, 0.7);
      Saturate(out, 1.2f);
      break;
    case 1: {  // a heavy crunching slam
      MixAt(out, Thump(115.0, 50.0, 0.04, 0.1), 0.0, 0.7);
      MixAt(out, Struck(165.0, {{1.0, 0.5, 0.08}, {2.31, 0.3, 0.05}, {4.1, 0.2, 0.03}}), 0.0, 1.4);
      // The crunch: a cluster of tiny gritty bursts over the first 70 ms.
      for (int k = 0; k < 9; ++k)
        MixAt(out, NoiseBurst(rng, rng.Range(0.002, 0.006), 400.0, rng.Range(2500.0, 6000.0)), rng.Range(0.0, 0.07),
              static_cast<float>(rng.Range(0.4, 0.9) * (1.0 - k / 12.0)));
      Saturate(out, 2.2f);
      break;
    }
    default: {  // a metal clank: inharmonic plate modes that beat against a twin
      std::vector<Mode> plate = {{1.0, 1.0, 0.32},  {1.59, 0.7, 0.26}, {2.14, 0.55, 0.2},
                                 {2.65, 0.4, 0.16}, {3.16, 0.3, 0.12}, {3.92, 0.2, 0.08}};
      MixAt(out, NoiseBurst(rng, 0.002, 2500.0, 12000.0), 0.0, 0.6);
      MixAt(out, Struck(540.0, plate), 0.0, 0.45);
      MixAt(out, Struck(540.0 * 1.012, plate), 0.0, 0.3);
      MixAt(out, Thump(160.0, 75.0, 0.02, 0.06), 0.0, 0.6);
      break;
    }
  }
  return FinishOneShot(std::move(out), 0.04);
}

Clip CompletedThump(Rng& rng) {
  // A deep, rounded "done" thump with a soft puff of air on top.
  Buffer out;
  MixAt(out, Thump(135.0, 58.0, 0.05, 0.18), 0.0, 0.45);
  MixAt(out, Thump(270.0, 140.0, 0.02, 0.06), 0.0, 0.35);
  // A drum-like body and a felt click carry the thump on small speakers.
  MixAt(out, Struck(180.0, {{1.0, 0.6, 0.05}, {2.1, 0.3, 0.03}, {3.4, 0.15, 0.02}}, 0.001), 0.0, 1.2);
  MixAt(out, NoiseBurst(rng, 0.006, 300.0, 3000.0), 0.0, 0.4);
  MixAt(out, LowNoise(rng, 1200.0, 0.002, 0.03), 0.0, 0.35);
  Saturate(out, 2.5f);
  AddReverb(out, 0.18, 0.5, 0.7, 0.4);
  return FinishOneShot(std::move(out), 0.05);
}

Clip Punch(Rng& rng) {
  // A short rush of air, then the fist: low body, mid slap, driven hard.
  const double hit = 0.06;
  Buffer out;
  Curve centre{{0.0, 600.0}, {hit, 2600.0}};
  Curve rush{{0.0, 0.0}, {hit * 0.8, 0.35}, {hit, 0.0}};
  MixAt(out, NoiseSweep(rng, centre, rush, 1.2, true), 0.0, 1.0);
  MixAt(out, Thump(180.0, 55.0, 0.025, 0.09), hit, 0.75);
  MixAt(out, NoiseBurst(rng, 0.012, 700.0, 5000.0), hit, 1.2);
  MixAt(out, Struck(240.0, {{1.0, 0.4, 0.03}, {1.7, 0.25, 0.02}}), hit, 1.4);
  Saturate(out, 2.0f);
  return FinishOneShot(std::move(out), 0.03);
}

}  // namespace soundgen
