/*
 * Two small filters that run one sample at a time. Svf::Set turns cutoff and resonance into
 * coefficients; Process applies them and keeps its history in s1_ and s2_, which Set leaves alone,
 * so retuning between samples is smooth.
 */
#include <algorithm>
#include <cmath>

#include "tools/soundgen/synth/dsp.h"

namespace soundgen {

void Svf::Set(double cutoffHz, double q) {
  // The upper limit keeps the tangent's argument below pi/2, where it would blow up.
  double fc = std::clamp(cutoffHz, 10.0, 0.45 * SAMPLE_RATE);
  double g = std::tan(PI * fc / SAMPLE_RATE);
  k_ = 1.0 / std::max(q, 0.05);
  a1_ = 1.0 / (1.0 + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

Svf::Out Svf::Process(float in) {
  double v3 = in - s2_;
  double v1 = a1_ * s1_ + a2_ * v3;
  double v2 = s2_ + a2_ * s1_ + a3_ * v3;
  s1_ = 2.0 * v1 - s1_;
  s2_ = 2.0 * v2 - s2_;
  return {static_cast<float>(v2), static_cast<float>(k_ * v1), static_cast<float>(in - k_ * v1 - v2)};
}

void OnePole::SetCutoff(double cutoffHz) {
  a_ = static_cast<float>(1.0 - std::exp(-TWO_PI * std::clamp(cutoffHz, 1.0, 0.45 * SAMPLE_RATE) / SAMPLE_RATE));
}

}  // namespace soundgen
