/*
 * Small numeric helpers built on the engine's random numbers and vectors, plus the log line for a
 * bad swap index.
 */
#include <climits>
#include <cmath>

#include "src/core/utils/utils.h"

int Utils::Random(int paramMin, int paramMax) { return engine::Random::Range(paramMin, paramMax); }

engine::Vector3 Utils::getMiddlePoint(engine::Vector3 a, engine::Vector3 b) { return (a + b) / 2.0f; }

engine::Vector3 Utils::getMiddlePointWithLengh(engine::Vector3 a, engine::Vector3 b, float length) {
  // Written as a negated test so that a NaN length also returns a.
  if (!(length > 0)) return a;
  // With a at 0, b at 8 and length 1, the point goes 4, 2, 1 and stops.
  engine::Vector3 point = (a + b) / 2.0f;
  // Bounded: in floating point the halving can stall one step short of a,
  // and infinite inputs never come closer.
  for (int i = 0; i < 256 && glm::distance(point, a) > length; ++i) point = (point + a) / 2.0f;
  return point;
}

std::uint64_t Utils::FreshSeed() {
  auto high = static_cast<std::uint64_t>(engine::Random::Range(0, INT_MAX));
  auto low = static_cast<std::uint64_t>(engine::Random::Range(0, INT_MAX));
  // Each draw fits in 31 bits, so the shift keeps the two from overlapping.
  return high << 31 ^ low;
}

void Utils::LogSwapOutside(std::size_t size, int index) {
  Logger::Error("Utils: Swap: index " + std::to_string(index) + " is outside a list of " + std::to_string(size),
                Logger::TAG);
}
