#include "tools/levelgen/levelgen.h"

namespace levelgen {

Stream Stream::ForAttempt(uint64_t seed, uint64_t index) {
  // Two rounds of the mixer apart: seeds S and S + 1 share no attempt stream.
  Stream mix(seed);
  const uint64_t base = mix.Next();
  return Stream(base ^ (index * 0xD1B54A32D192ED03ull + 0x8BB84B93962EACC9ull));
}

uint64_t Stream::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int Stream::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  // Rejection keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t v = Next();
  while (v >= limit) v = Next();
  return static_cast<int>(lo + static_cast<int64_t>(v % span));
}

double Stream::Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

}  // namespace levelgen
