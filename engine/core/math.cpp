/*
 * Converts colours to and from hex text and supplies rotation and scalar helpers, with angles in
 * degrees. Euler applies z first, then x, then y, and EulerAngles takes a rotation apart in that
 * same order, so the two must change together.
 */
#include "engine/core/math.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<Color> Color::FromHex(const std::string& hex) {
  if (hex.size() != 7 && hex.size() != 9) return std::nullopt;
  if (hex[0] != '#') return std::nullopt;
  float channels[4] = {1, 1, 1, 1};
  // Seven characters run three rounds and leave alpha at 1; nine run four. The digits "80" give 8
  // * 16 + 0 = 128, so about 0.502.
  for (size_t i = 0; i < (hex.size() - 1) / 2; ++i) {
    int hi = HexDigit(hex[1 + i * 2]), lo = HexDigit(hex[2 + i * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color(channels[0], channels[1], channels[2], channels[3]);
}

std::string Color::ToHex() const {
  auto byte = [](float v) { return static_cast<int>(std::lround(math::Clamp01(v) * 255.0f)); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
  return buf;
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
  t = math::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace math {

Quaternion AngleAxis(float degrees, Vector3 axis) {
  return glm::angleAxis(degrees * DEG2RAD, glm::normalize(axis));
}

Quaternion Euler(Vector3 d) {
  return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Vector3 EulerAngles(const Quaternion& qIn) {
  // Decompose R = Ry * Rx * Rz. Row 1, column 2 of R is -sin(x).
  Quaternion q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
  float sx = -m[2][1];
  // Rounding can push the value just past 1, where asin returns NaN.
  sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
  float x = std::asin(sx), y, z;
  // Near 90 degrees of x, cos(x) nears zero and so do both arguments of each atan2, which leaves y
  // and z undetermined.
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold z into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float r) {
    float deg = r * RAD2DEG;
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    // A tiny negative angle lands just under 360 after the addition; it is reported as 0.
    if (deg >= 359.9999f) deg = 0;
    return deg;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
  if (glm::length(forward) < 1e-6f) return Quaternion(1, 0, 0, 0);
  Vector3 f = glm::normalize(forward);
  Vector3 r = glm::cross(up, f);
  // With up parallel to forward the cross product vanishes, so another axis stands in: for both at
  // (0, 1, 0), r becomes (0, 0, 1).
  if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(0, 0, 1) == f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), f);
  r = glm::normalize(r);
  Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // A quaternion and its negative are the same rotation; the absolute value picks the shorter way,
  // so the result stays within 0 to 180.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::fmin(1.0f, d);
  return 2.0f * std::acos(d) * RAD2DEG;
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
float MoveTowards(float c, float t, float d) {
  // Within one step the target itself is returned, so the value never overshoots.
  if (std::fabs(t - c) <= d) return t;
  return c + (t > c ? d : -d);
}
// Using floor keeps negative input in range for a positive length: Repeat(-30, 360) is -30 + 360 =
// 330.
float Repeat(float t, float length) { return t - std::floor(t / length) * length; }
float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // Takes the short way round: from 10 to 350 the difference of 340 becomes -20.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}
int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }  // default rounding mode: halves to even
bool Approximately(float a, float b) {
  // The tolerance grows with the larger value, and the fixed 8e-6 takes over near zero.
  return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}

}  // namespace math
}  // namespace engine
