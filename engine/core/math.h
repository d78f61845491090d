#pragma once
// Vector, rotation and colour types of the engine, on glm.
//
// The world is left-handed with y up and z into the screen. Rotations are
// ordinary quaternion arithmetic; Euler angles are degrees applied z, then x,
// then y (q = qy * qx * qz).

#ifndef GLM_FORCE_XYZW_ONLY
#define GLM_FORCE_XYZW_ONLY  // also set for the whole build; every file must see glm the same way
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <string>
#include <optional>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // "#RRGGBB" or "#RRGGBBAA"; nullopt when the text is not such a colour.
  static std::optional<Color> FromHex(const std::string& hex);
  std::string ToHex() const;

  Vector4 ToVector() const { return {r, g, b, a}; }
  static Color Lerp(const Color& a, const Color& b, float t);
  bool operator==(const Color&) const = default;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

namespace math {
constexpr float PI = 3.14159265358979323846f;
constexpr float DEG2RAD = PI / 180.0f;
constexpr float RAD2DEG = 180.0f / PI;

Quaternion Euler(Vector3 degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
// Euler angles in degrees, each in [0, 360), such that Euler(EulerAngles(q)) == q.
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, Vector3 axis);
// Rotation whose forward (+z) looks along `forward` with `up` as near as possible to up.
Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3(0, 1, 0));
float Angle(const Quaternion& a, const Quaternion& b);  // degrees

float Clamp01(float v);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float DeltaAngle(float current, float target);
// Rounds to the nearest integer, halves to even.
int RoundToInt(float v);
bool Approximately(float a, float b);
}  // namespace math

}  // namespace engine
