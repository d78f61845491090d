/*
 * Draws all its values from one shared generator, so InitState fixes the sequence that follows and
 * an added or removed draw shifts the later results.
 */
#include "engine/core/random.h"

#include <cmath>
#include <random>

namespace engine {
namespace {
// One generator for the whole run; the conversions below are our own so a
// seed gives the same numbers with any standard library.
std::mt19937_64& Generator() {
  static std::mt19937_64 generator(0);
  return generator;
}
double Unit() { return static_cast<double>(Generator()() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
}  // namespace

void Random::InitState(uint64_t seed) { Generator().seed(seed); }

int Random::Range(int lo, int hi) {
  // An empty or reversed range gives lo and uses no draw.
  if (hi <= lo) return lo;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  return lo + static_cast<int>(Generator()() % span);
}

float Random::Range(float lo, float hi) {
  // Divides by 2^53 - 1 where Unit divides by 2^53, so the largest draw gives exactly 1.
  double u = static_cast<double>(Generator()() >> 11) * (1.0 / 9007199254740991.0);  // [0, 1]
  return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
}

float Random::Value() { return Range(0.0f, 1.0f); }

Vector3 Random::OnUnitSphere() {
  double z = Unit() * 2 - 1, a = Unit() * 2 * 3.14159265358979323846;
  double r = std::sqrt(1 - z * z);
  return {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), static_cast<float>(z)};
}

// The cube root spreads points evenly by volume: a draw of 0.125 gives radius 0.5, a ball with one
// eighth of the volume.
Vector3 Random::InsideUnitSphere() { return OnUnitSphere() * static_cast<float>(std::cbrt(Unit())); }

Vector2 Random::InsideUnitCircle() {
  double a = Unit() * 2 * 3.14159265358979323846, r = std::sqrt(Unit());
  return {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))};
}

}  // namespace engine
