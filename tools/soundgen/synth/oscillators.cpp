/*
 * Waveforms, envelopes and breakpoint curves, evaluated one sample or one time at a time. Only the
 * oscillator changes as it runs: its phase stays within one cycle, 0 to 1, and advances after each
 * output.
 */
#include <cmath>

#include "tools/soundgen/synth/dsp.h"

namespace soundgen {
namespace {

// The correction that removes the aliasing step of a naive saw or square.
double PolyBlep(double t, double dt) {
  if (dt <= 0.0) return 0.0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

double AttackDecay(double t, double attack, double tau) {
  if (t < 0.0) return 0.0;
  // The raised cosine reaches 1 just where the exponential starts at 1, so there is no click. With
  // attack 0 this branch is never taken, which avoids dividing by zero.
  if (t < attack) return 0.5 - 0.5 * std::cos(PI * t / attack);
  return std::exp(-(t - attack) / tau);
}

float Oscillator::Next(double hz, double width) {
  double dt = std::fabs(hz) * DT;
  double t = phase_;
  double out = 0.0;
  switch (wave_) {
    case Wave::SINE:
      out = std::sin(TWO_PI * t);
      break;
    case Wave::TRIANGLE:
      out = t < 0.25 ? 4.0 * t : (t < 0.75 ? 2.0 - 4.0 * t : 4.0 * t - 4.0);
      break;
    case Wave::SAW:
      out = 2.0 * t - 1.0 - PolyBlep(t, dt);
      break;
    case Wave::SQUARE: {
      // Phase counted from the falling edge: width 0.25 and t 0.3 give 0.05.
      double fall = t + 1.0 - width;
      fall -= std::floor(fall);
      out = (t < width ? 1.0 : -1.0) + PolyBlep(t, dt) - PolyBlep(fall, dt);
      break;
    }
  }
  phase_ += dt;
  phase_ -= std::floor(phase_);
  return static_cast<float>(out);
}

double Curve::At(double t) const {
  if (points_.empty()) return 0.0;
  // Times outside the points hold the nearest end value; the search needs points in ascending time
  // order.
  if (t <= points_.front().first) return points_.front().second;
  for (size_t i = 1; i < points_.size(); ++i) {
    const auto& [t1, v1] = points_[i];
    if (t <= t1) {
      const auto& [t0, v0] = points_[i - 1];
      double span = t1 - t0;
      return span <= 0.0 ? v1 : v0 + (v1 - v0) * (t - t0) / span;
    }
  }
  return points_.back().second;
}

}  // namespace soundgen
