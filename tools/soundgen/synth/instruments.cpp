/*
 * Renders whole notes into mono buffers, sample by sample at times i * DT. The decaying voices get
 * their length from a time constant multiplied by TO_60_DB, while Pluck and NoiseSweep take theirs
 * from the requested seconds or the centre curve. Voices with noise draw from the caller's Rng, so
 * the order in which they are called changes how they sound.
 */
#include "tools/soundgen/synth/instruments.h"

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {

// ln(1000): time constants to the 60 dB point.
constexpr double TO_60_DB = 6.9078;

}  // namespace

Buffer Struck(double hz, const std::vector<Mode>& modes, double attack) {
  double longest = 0.0;
  for (const Mode& m : modes) longest = std::max(longest, m.decay);
  Buffer out(FramesFor(longest * TO_60_DB + attack), 0.0f);
  for (const Mode& m : modes) {
    double f = hz * m.ratio;
    // Near half the sample rate a partial would soon alias, so it is dropped. It has already
    // counted towards longest, so the buffer can end in silence.
    if (f >= 0.45 * SAMPLE_RATE) continue;
    double w = TWO_PI * f * DT;
    // Each mode stops at its own 60 dB point: in a chime with a decay of 1 s, the second partial
    // runs about 2.8 s of the 6.9 s buffer.
    size_t n = std::min(out.size(), FramesFor(m.decay * TO_60_DB + attack));
    for (size_t i = 0; i < n; ++i) {
      double t = static_cast<double>(i) * DT;
      out[i] += static_cast<float>(m.gain * std::sin(w * static_cast<double>(i)) * AttackDecay(t, attack, m.decay));
    }
  }
  return out;
}

Buffer Chime(double hz, double decay, double brightness) {
  double b = std::clamp(brightness, 0.0, 1.0);
  return Struck(hz, {{1.0, 1.0, decay},
                     {2.756, 0.30 * b, decay * 0.40},
                     {5.404, 0.12 * b, decay * 0.20},
                     {8.933, 0.05 * b, decay * 0.10}},
                0.0008);
}

Buffer Pluck(double hz, double seconds, double ring, double brightness, Rng& rng) {
  double period = SAMPLE_RATE / hz;
  // One trip round the string must last exactly one period: n samples of line, half a sample from
  // the averaging below and frac from the all-pass. A period of 100.3 gives n = 99, frac = 0.8 and
  // c = 0.2 / 1.8 = 0.11. Above the pitch where n reaches its minimum of 2, the note can no longer
  // follow hz.
  auto n = static_cast<size_t>(std::max(2.0, std::floor(period - 0.5)));
  double frac = std::clamp(period - 0.5 - static_cast<double>(n), 0.0, 1.0);
  float c = static_cast<float>((1.0 - frac) / (1.0 + frac));
  // Loss per trip: the string makes ring * hz trips in ring seconds, and together they must
  // multiply to 0.001. With ring 2 and hz 220 that is 440 trips at about 0.984 each.
  auto rho = static_cast<float>(std::pow(10.0, -3.0 / (ring * hz)));

  // Excitation: filtered noise, minus a copy shifted by a fifth of the string
  // (the pluck position), so the string lacks some harmonics like a real one.
  std::vector<float> line(n);
  OnePole tone(800.0 + 9000.0 * brightness);
  for (float& x : line) x = tone.Low(static_cast<float>(rng.Bipolar()));
  size_t shift = std::max<size_t>(1, n / 5);
  std::vector<float> picked(n);
  double mean = 0.0, energy = 0.0;
  for (size_t i = 0; i < n; ++i) {
    picked[i] = line[i] - (i >= shift ? line[i - shift] : 0.0f);
    mean += picked[i];
  }
  // The averaging in the loop does not reduce a constant offset, so it is removed here, before the
  // level is set to an RMS of 0.5.
  mean /= static_cast<double>(n);
  for (float& x : picked) {
    x -= static_cast<float>(mean);
    energy += static_cast<double>(x) * x;
  }
  float norm = energy > 0.0 ? static_cast<float>(0.5 / std::sqrt(energy / static_cast<double>(n))) : 0.0f;
  for (size_t i = 0; i < n; ++i) line[i] = picked[i] * norm;

  size_t total = FramesFor(seconds + 0.03);
  size_t release = FramesFor(seconds);
  Buffer out(total, 0.0f);
  float last = 0.0f, apIn = 0.0f, apOut = 0.0f;
  size_t at = 0;
  for (size_t i = 0; i < total; ++i) {
    float delayed = line[at];
    // After the note's length the string is damped quickly, like a finger on it.
    float loss = i < release ? rho : rho * 0.6f;
    // Averaging neighbouring samples dulls high frequencies a little on each trip, so the upper
    // harmonics die first.
    float filtered = loss * 0.5f * (delayed + last);
    last = delayed;
    float ap = c * filtered + apIn - c * apOut;
    apIn = filtered;
    apOut = ap;
    line[at] = ap;
    out[i] = delayed;
    if (++at == n) at = 0;
  }
  FadeOut(out, 0.01);
  return out;
}

Buffer NoiseSweep(Rng& rng, const Curve& centreHz, const Curve& level, double q, bool pink) {
  Buffer out(FramesFor(centreHz.End()), 0.0f);
  Svf filter;
  PinkNoise pinkNoise;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    filter.Set(centreHz.At(t), q);
    float noise = pink ? pinkNoise.Next(rng) * 2.5f : static_cast<float>(rng.Bipolar());
    // Only centreHz sets the length; a level curve that ends sooner holds its last value.
    out[i] = filter.Band(noise) * static_cast<float>(level.At(t));
  }
  return out;
}

Buffer Thump(double startHz, double endHz, double pitchTau, double ampTau) {
  Buffer out(FramesFor(ampTau * TO_60_DB), 0.0f);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double f = endHz + (startHz - endHz) * std::exp(-t / pitchTau);
    out[i] = static_cast<float>(std::sin(TWO_PI * phase) * AttackDecay(t, 0.0015, ampTau));
    // Summing the phase keeps the sine continuous while f changes; sin(TWO_PI * f * t) would give
    // the wrong pitch during the sweep.
    phase += f * DT;
  }
  return out;
}

Buffer Bubble(double hz, double rise, double tau) {
  double length = tau * TO_60_DB;
  Buffer out(FramesFor(length), 0.0f);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double f = hz * (1.0 + rise * t / length);
    out[i] = static_cast<float>(std::sin(TWO_PI * phase) * AttackDecay(t, 0.0008, tau));
    phase += f * DT;
  }
  return out;
}

Buffer NoiseBurst(Rng& rng, double tau, double lowCutHz, double highCutHz) {
  Buffer out(FramesFor(tau * TO_60_DB), 0.0f);
  // Named after the band edges: low cuts what lies below lowCutHz, high what lies above highCutHz.
  OnePole low(lowCutHz), high(highCutHz);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    float x = high.Low(low.High(static_cast<float>(rng.Bipolar())));
    out[i] = x * static_cast<float>(AttackDecay(t, 0.0004, tau));
  }
  return out;
}

}  // namespace soundgen
