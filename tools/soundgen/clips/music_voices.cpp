#include <algorithm>
#include <cmath>

#include "tools/soundgen/clips/music.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen::music {
namespace {

double Adsr(double t, double attack, double decay, double sustain, double length, double release) {
  double level = t < attack ? t / attack : sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
  if (t > length) level *= std::max(0.0, 1.0 - (t - length) / release);
  return level;
}

}  // namespace

Buffer Lead(double hz, double seconds) {
  // A friendly, slightly nasal pulse lead; its filter closes after the
  // attack and a gentle vibrato arrives on longer notes.
  const double release = 0.07;
  Buffer out(FramesFor(seconds + release), 0.0f);
  Oscillator pulse(Wave::SQUARE), saw(Wave::SAW, 0.5), lfo(Wave::SINE);
  Svf lp;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double f = hz * (1.0 + 0.004 * std::clamp((t - 0.2) / 0.2, 0.0, 1.0) * lfo.Next(5.5));
    lp.Set(f * (2.2 + 4.0 * std::exp(-t / 0.08)), 0.9);
    double x = 0.6 * pulse.Next(f, 0.3) + 0.4 * saw.Next(f * 1.004);
    out[i] = static_cast<float>(Adsr(t, 0.008, 0.15, 0.7, seconds, release) * lp.Low(static_cast<float>(x)));
  }
  return out;
}

Buffer Bass(double hz, double seconds) {
  // Round sine body plus a low-passed saw, so the line is heard on small
  // speakers that cannot play the fundamental.
  const double release = 0.04;
  Buffer out(FramesFor(seconds + release), 0.0f);
  Oscillator body(Wave::SINE), edge(Wave::SAW, 0.5);
  Svf lp(hz * 6.0, 0.8);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    lp.Set(hz * (3.0 + 5.0 * std::exp(-t / 0.05)), 0.8);
    double x = body.Next(hz) + 0.45 * lp.Low(edge.Next(hz));
    out[i] = static_cast<float>(Adsr(t, 0.005, 0.2, 0.75, seconds, release) * x);
  }
  return out;
}

Buffer Kick(Rng& rng) {
  Buffer out = Thump(150.0, 48.0, 0.03, 0.16);
  MixAt(out, NoiseBurst(rng, 0.002, 1500.0, 8000.0), size_t{0}, 0.25f);
  for (float& x : out) x = std::tanh(1.4f * x);
  return out;
}

Buffer Snare(Rng& rng) {
  // Snare and hand clap layered: a short tone for the drum head, noise for
  // the wires, and three quick bursts for the clap.
  Buffer out = Struck(190.0, {{1.0, 0.6, 0.05}, {1.74, 0.35, 0.03}}, 0.001);
  MixAt(out, NoiseBurst(rng, 0.05, 1200.0, 9000.0), size_t{0}, 0.55f);
  for (int k = 0; k < 3; ++k) MixAt(out, NoiseBurst(rng, 0.006, 900.0, 4500.0), k * 0.008, 0.4f);
  MixAt(out, NoiseBurst(rng, 0.06, 900.0, 4000.0), 0.02, 0.3f);
  return out;
}

Buffer HiHat(Rng& rng, double decay) {
  // Inharmonic square waves (a metallic clang) plus noise, high-passed.
  static const double RATIOS[] = {1.0, 1.342, 1.2312, 1.6532, 1.9523, 2.1523};
  Buffer out(FramesFor(decay * 7.0), 0.0f);
  std::vector<Oscillator> metal(6, Oscillator(Wave::SQUARE));
  Svf hp(7000.0, 0.8);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double m = 0.0;
    for (size_t k = 0; k < metal.size(); ++k) m += metal[k].Next(420.0 * RATIOS[k]);
    double x = 0.08 * m + rng.Bipolar();
    out[i] = hp.High(static_cast<float>(x)) * static_cast<float>(AttackDecay(t, 0.0005, decay));
  }
  return out;
}

Buffer Shaker(Rng& rng) {
  Buffer out(FramesFor(0.2), 0.0f);
  Svf bp(6000.0, 1.5);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    out[i] = bp.Band(static_cast<float>(rng.Bipolar())) * static_cast<float>(AttackDecay(t, 0.006, 0.03));
  }
  return out;
}

Buffer Crash(Rng& rng) { return HiHat(rng, 0.45); }

}  // namespace soundgen::music
