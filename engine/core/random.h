#pragma once
// The engine's one random generator, seedable so a run can be repeated.
// Integer ranges exclude their upper end; float ranges include it.

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

struct Random {
  static void InitState(uint64_t seed);
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float Value();  // [0, 1]
  static Vector3 InsideUnitSphere();
  static Vector2 InsideUnitCircle();
  static Vector3 OnUnitSphere();
};

}  // namespace engine
