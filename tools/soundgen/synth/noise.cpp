/*
 * Repeatable noise: Rng advances a 64-bit state and scrambles the old value into 32 bits, so the
 * same seed and order of calls give the same numbers. PinkNoise sums smoothed copies of white
 * input, which it remembers between calls.
 */
#include "tools/soundgen/synth/dsp.h"

namespace soundgen {

Rng::Rng(uint64_t seed) : state_(0), inc_((seed << 1u) | 1u) {
  NextU32();
  state_ += seed ^ 0x853c49e6748fea9bULL;
  NextU32();
}

uint32_t Rng::NextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask matters when rot is 0, as shifting by 32 is undefined.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::Uniform() { return NextU32() * (1.0 / 4294967296.0); }

int Rng::Int(int lo, int hi) {
  // An empty or single-value range returns without drawing, so the sequence does not advance.
  if (hi <= lo) return lo;
  auto span = static_cast<uint32_t>(hi - lo + 1);
  return lo + static_cast<int>(NextU32() % span);
}

float PinkNoise::Shape(double white) {
  b0_ = 0.99886 * b0_ + white * 0.0555179;
  b1_ = 0.99332 * b1_ + white * 0.0750759;
  b2_ = 0.96900 * b2_ + white * 0.1538520;
  b3_ = 0.86650 * b3_ + white * 0.3104856;
  b4_ = 0.55000 * b4_ + white * 0.5329522;
  b5_ = -0.7616 * b5_ - white * 0.0168980;
  double pink = b0_ + b1_ + b2_ + b3_ + b4_ + b5_ + b6_ + white * 0.5362;
  b6_ = white * 0.115926;
  // The sum peaks near +-8; scale to roughly the range of white noise.
  return static_cast<float>(pink * 0.2);
}

}  // namespace soundgen
