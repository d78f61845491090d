/*
 * Predicts a throw's flight by repeating fixed physics steps. LaunchVelocity supplies the speed
 * after the first step, and Crossing continues from there until the item falls through a given
 * height.
 */
#include <cmath>

#include "src/games/ReviewGame/ReviewGame.h"

namespace ReviewGame {

engine::Vector3 ThrowModel::LaunchVelocity(float degrees, float mass) const {
  const float rad = degrees * 3.14159265358979f / 180.0f;
  const engine::Vector3 f = Game::THROW_FORCE;
  // A turn about +y takes +z toward +x in this left-handed world.
  const engine::Vector3 world{f.z * std::sin(rad), f.y, f.z * std::cos(rad)};
  // Force times step over mass: a force of 100 over 0.02 s gives 1 kg a speed of 2. The floor on
  // mass prevents a division by zero.
  return world * (fixedDeltaTime / std::max(mass, 1e-7f)) + gravity * fixedDeltaTime;
}

bool ThrowModel::Crossing(engine::Vector3 start, float degrees, float mass, float planeY, engine::Vector3& at) const {
  engine::Vector3 v = LaunchVelocity(degrees, mass);
  engine::Vector3 p = start + v * fixedDeltaTime;
  // Counts from 1 because the launch step is already in p.
  for (int step = 1; step < maxSteps; ++step) {
    const engine::Vector3 next = p + (v + gravity * fixedDeltaTime) * fixedDeltaTime;
    if (v.y + gravity.y * fixedDeltaTime < 0.0f && p.y >= planeY && next.y < planeY) {
      // Share of the step spent above the plane: falling from 1.1 to 0.9 past 1.05 gives 0.25.
      const float t = (p.y - planeY) / (p.y - next.y);
      at = p + (next - p) * t;
      return true;
    }
    v = v + gravity * fixedDeltaTime;
    p = next;
  }
  return false;
}

}  // namespace ReviewGame
