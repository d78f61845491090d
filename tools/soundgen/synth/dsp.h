#pragma once
// Building blocks of the synthesiser: noise, oscillators, filters, envelopes,
// reverb and buffer helpers. Mono buffers of float samples at SAMPLE_RATE.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tools/soundgen/soundgen.h"

namespace soundgen {

constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;
constexpr double DT = 1.0 / SAMPLE_RATE;

using Buffer = std::vector<float>;

inline size_t FramesFor(double seconds) {
  return seconds <= 0.0 ? 0 : static_cast<size_t>(std::llround(seconds * SAMPLE_RATE));
}
inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline double DbGain(double db) { return std::pow(10.0, db / 20.0); }
inline double Decay(double t, double tau) { return t < 0.0 ? 0.0 : std::exp(-t / tau); }
// A half-cosine rise over `attack` seconds, then exponential decay: the rise
// keeps a voice from clicking on, the decay is how struck things fade.
double AttackDecay(double t, double attack, double tau);
inline float SoftClip(float x) { return std::tanh(x); }

// PCG32: small, fast and the same sequence on every platform.
class Rng {
 public:
  explicit Rng(uint64_t seed);
  uint32_t NextU32();
  double Uniform();  // [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  double Bipolar() { return Range(-1.0, 1.0); }
  int Int(int lo, int hi);  // lo..hi, both included
  // Log-uniform between lo and hi: even spread over octaves, for frequencies.
  double LogRange(double lo, double hi) { return lo * std::pow(hi / lo, Uniform()); }

 private:
  uint64_t state_;
  uint64_t inc_;
};

// Approximately pink (-3 dB per octave) noise: warmer than white for air and
// water, less hiss.
class PinkNoise {
 public:
  float Next(Rng& rng) { return Shape(rng.Bipolar()); }
  // Colours one white sample; for noise that was drawn beforehand.
  float Shape(double white);

 private:
  double b0_ = 0, b1_ = 0, b2_ = 0, b3_ = 0, b4_ = 0, b5_ = 0, b6_ = 0;
};

enum class Wave { SINE, TRIANGLE, SAW, SQUARE };

// Band-limited (PolyBLEP) oscillator; frequency and pulse width may change
// every sample, which is how sweeps and vibrato are made.
class Oscillator {
 public:
  explicit Oscillator(Wave wave, double phase = 0.0) : wave_(wave), phase_(phase) {}
  float Next(double hz, double width = 0.5);
  double Phase() const { return phase_; }

 private:
  Wave wave_;
  double phase_;  // in cycles, 0..1
};

// Topology-preserving state-variable filter: stays stable while its cutoff
// sweeps every sample. `band` peaks at unity gain.
class Svf {
 public:
  struct Out {
    float low, band, high;
  };
  Svf() { Set(1000.0, 0.707); }
  Svf(double cutoffHz, double q) { Set(cutoffHz, q); }
  void Set(double cutoffHz, double q);
  Out Process(float in);
  float Low(float in) { return Process(in).low; }
  float Band(float in) { return Process(in).band; }
  float High(float in) { return Process(in).high; }

 private:
  double k_ = 1.414, a1_ = 0, a2_ = 0, a3_ = 0;
  double s1_ = 0, s2_ = 0;
};

class OnePole {
 public:
  explicit OnePole(double cutoffHz = 1000.0) { SetCutoff(cutoffHz); }
  void SetCutoff(double cutoffHz);
  float Low(float in) { return state_ += a_ * (in - state_); }
  float High(float in) { return in - Low(in); }

 private:
  float a_ = 0, state_ = 0;
};

// Piecewise-linear curve through (time, value) points; flat before the first
// and after the last.
class Curve {
 public:
  Curve(std::initializer_list<std::pair<double, double>> points) : points_(points) {}
  double At(double t) const;
  double End() const { return points_.empty() ? 0.0 : points_.back().first; }

 private:
  std::vector<std::pair<double, double>> points_;
};

// Stereo room reverb: eight damped feedback combs and four all-passes per
// side, the right side's delays slightly longer so the two decorrelate.
class Reverb {
 public:
  // size 0..1 (decay length), damping 0..1 (how fast highs die), width 0..1.
  Reverb(double size, double damping, double width);
  void Process(float in, float& outLeft, float& outRight);

 private:
  struct Comb {
    std::vector<float> line;
    size_t at = 0;
    float store = 0;
  };
  struct AllPass {
    std::vector<float> line;
    size_t at = 0;
  };
  static float Run(Comb& comb, float in, float feedback, float damp);
  static float Run(AllPass& pass, float in);

  std::vector<Comb> combs_[2];
  std::vector<AllPass> passes_[2];
  float feedback_, damp_, wet1_, wet2_;
};

// Adds a mono room reverb at level `wet` to a one-shot, first lengthening it
// by tailSeconds so the reverb can ring out.
void AddReverb(Buffer& buffer, double wet, double size, double damping, double tailSeconds);

// ---- Buffers ----------------------------------------------------------------

// Adds src * gain into dst starting at frame `at`, growing dst as needed.
void MixAt(Buffer& dst, const Buffer& src, size_t at, float gain = 1.0f);
inline void MixAt(Buffer& dst, const Buffer& src, double atSeconds, float gain = 1.0f) {
  MixAt(dst, src, FramesFor(atSeconds), gain);
}
void Scale(Buffer& buffer, float gain);
// Raised-cosine ramps, so the edges have neither a step nor a kink.
void FadeIn(Buffer& buffer, double seconds);
void FadeOut(Buffer& buffer, double seconds);
// Drops the tail once it stays belowPeakDb under the buffer's peak.
void TrimTail(Buffer& buffer, double belowPeakDb);
// Folds everything past loopFrames back onto the start, so a voice ringing
// over the loop end continues at the loop start when the clip repeats.
void WrapInto(Buffer& buffer, size_t loopFrames);
// Runs a one-in-one-out processor over a repeating buffer: a first pass
// settles its state on the clip's own end, the second pass is kept.
template <typename Process>
void ProcessCircular(Buffer& buffer, Process&& process) {
  for (float x : buffer) (void)process(x);
  for (float& x : buffer) x = process(x);
}

// The finishing every one-shot gets: the tail trimmed once it is 50 dB under
// the peak (inaudible in the game's mix), a short fade in (the
// first sample is exactly zero) and a fade out to exact zero.
Clip FinishOneShot(Buffer buffer, double fadeOutSeconds = 0.02);

}  // namespace soundgen
