// A small crowd cheering: voiced "yay"s through vowel formants, a roar of
// breath, scattered claps and two whistles, in a hall.

#include <algorithm>
#include <cmath>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {
namespace {

constexpr double LENGTH = 2.6;
constexpr int VOICES = 34;

struct Vowel {
  double f1, f2, f3;
};
// "ah", "eh", "oh", "ee": enough spread that the crowd does not sound like one throat.
constexpr Vowel VOWELS[] = {{730, 1090, 2440}, {660, 1700, 2400}, {570, 840, 2410}, {400, 2000, 2550}};

void AddVoice(Buffer& out, Rng& rng) {
  double start = std::pow(rng.Uniform(), 1.5) * 0.35;
  double hold = rng.Range(0.6, 1.5);
  double attack = rng.Range(0.06, 0.18);
  double release = rng.Range(0.3, 0.6);
  double f0 = rng.LogRange(170.0, 360.0);
  double vibratoHz = rng.Range(4.5, 6.5);
  double breath = rng.Range(0.3, 0.7);
  const Vowel& v = VOWELS[rng.Int(0, 3)];
  double shift = rng.Range(0.9, 1.12);  // different heads, different formants
  Svf f1(v.f1 * shift, 5.0), f2(v.f2 * shift, 7.0), f3(v.f3 * shift, 9.0);
  Oscillator glottis(Wave::SAW, 0.5), wobble(Wave::SINE, rng.Uniform());

  size_t at = FramesFor(start);
  size_t n = FramesFor(attack + hold + release);
  if (out.size() < at + n) out.resize(at + n, 0.0f);
  double drift = 0.0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) * DT;
    // "Yaaay": the pitch leaps up at the start, then sags as breath runs out.
    double contour = 1.0 + 0.3 * std::min(1.0, t / 0.15) - 0.12 * std::max(0.0, t - 0.15);
    drift += (rng.Bipolar() * 0.02 - drift) * 0.002;
    double hz = f0 * contour * (1.0 + 0.02 * wobble.Next(vibratoHz) + drift);
    double env = t < attack ? 0.5 - 0.5 * std::cos(PI * t / attack)
                            : (t < attack + hold ? 1.0 : std::max(0.0, 1.0 - (t - attack - hold) / release));
    float source = static_cast<float>((1.0 - breath) * glottis.Next(hz) + breath * rng.Bipolar());
    float voiced = f1.Band(source) + 0.5f * f2.Band(source) + 0.25f * f3.Band(source);
    out[at + i] += static_cast<float>(env * voiced);
  }
}

// A finger whistle: sine glides with a little breath around them.
void AddWhistle(Buffer& out, Rng& rng, double start, const Curve& pitch, const Curve& level) {
  size_t at = FramesFor(start);
  size_t n = FramesFor(pitch.End());
  if (out.size() < at + n) out.resize(at + n, 0.0f);
  Oscillator tone(Wave::SINE), vibrato(Wave::SINE);
  Svf breath(2500.0, 6.0);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) * DT;
    double hz = pitch.At(t) * (1.0 + 0.012 * vibrato.Next(7.0));
    breath.Set(hz, 6.0);
    double x = tone.Next(hz) + 0.3 * breath.Band(static_cast<float>(rng.Bipolar()));
    out[at + i] += static_cast<float>(level.At(t) * x);
  }
}

}  // namespace

Clip CompletedCheer(Rng& rng) {
  Buffer out(FramesFor(LENGTH), 0.0f);
  Buffer voices;
  for (int k = 0; k < VOICES; ++k) AddVoice(voices, rng);
  // Unrelated voices add up in power, not amplitude.
  MixAt(out, voices, size_t{0}, 1.5f / std::sqrt(static_cast<float>(VOICES)));

  Curve roarLevel{{0.0, 0.0}, {0.25, 0.5}, {1.4, 0.4}, {2.3, 0.0}};
  Curve roarCentre{{0.0, 900.0}, {2.3, 1200.0}};
  MixAt(out, NoiseSweep(rng, roarCentre, roarLevel, 0.7, true), size_t{0}, 0.6f);

  // Applause: dense at first, thinning out as the cheer dies down.
  double t = 0.15;
  while (t < 2.2) {
    double density = 45.0 * (1.0 - (t - 0.15) / 2.3);
    float level = static_cast<float>(rng.Range(0.2, 0.45) * (1.0 - 0.5 * (t - 0.15) / 2.05));
    MixAt(out, NoiseBurst(rng, rng.Range(0.003, 0.007), rng.Range(600.0, 1200.0), rng.Range(3000.0, 6000.0)), t,
          level);
    t += -std::log(1.0 - rng.Uniform()) / std::max(density, 5.0);
  }

  // A wolf whistle, then a long trilled one.
  AddWhistle(out, rng, 0.1, {{0.0, 1700.0}, {0.14, 3000.0}, {0.22, 3100.0}, {0.3, 1800.0}, {0.5, 3300.0}, {0.85, 2300.0}},
             {{0.0, 0.0}, {0.03, 0.16}, {0.2, 0.16}, {0.26, 0.0}, {0.33, 0.0}, {0.38, 0.18}, {0.75, 0.14}, {0.85, 0.0}});
  AddWhistle(out, rng, 0.75, {{0.0, 2600.0}, {0.6, 2900.0}, {0.7, 2500.0}},
             {{0.0, 0.0}, {0.05, 0.1}, {0.6, 0.1}, {0.7, 0.0}});

  Curve fade{{0.0, 1.0}, {1.6, 1.0}, {LENGTH, 0.0}};
  out.resize(FramesFor(LENGTH), 0.0f);
  for (size_t i = 0; i < out.size(); ++i) out[i] *= static_cast<float>(fade.At(static_cast<double>(i) * DT));
  AddReverb(out, 0.35, 0.75, 0.5, 0.8);
  return FinishOneShot(std::move(out), 0.15);
}

}  // namespace soundgen
