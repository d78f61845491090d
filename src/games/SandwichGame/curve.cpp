/*
 * Evaluates a keyed curve with eased segments and converts it to and from content, where Read
 * enforces the key order that Evaluate's scan relies on.
 */
#include "src/games/SandwichGame/curve.h"

namespace SandwichGame {

float Curve::Evaluate(float time) const {
  if (keys.empty()) return 0.0f;
  if (time <= keys.front().x) return keys.front().y;
  for (size_t i = 1; i < keys.size(); ++i) {
    const engine::Vector2 a = keys[i - 1], b = keys[i];
    if (time > b.x) continue;
    const float span = b.x - a.x;
    if (span <= 0.0f) return b.y;
    const float t = (time - a.x) / span;
    // Smoothstep between the keys: for [0, 0] and [0.3, 0.1], time 0.15 gives t = 0.5 and the
    // value 0.05.
    return a.y + (b.y - a.y) * t * t * (3.0f - 2.0f * t);
  }
  return keys.back().y;
}

}  // namespace SandwichGame

namespace engine {

std::string FieldCodec<SandwichGame::Curve>::Read(const Json& j, SandwichGame::Curve& curve, ReadContext& ctx) {
  std::vector<Vector2> keys;
  if (std::string err = FieldCodec<std::vector<Vector2>>::Read(j, keys, ctx); !err.empty()) return err;
  for (size_t i = 1; i < keys.size(); ++i)
    if (keys[i].x < keys[i - 1].x) return "key " + std::to_string(i) + " comes before the key ahead of it";
  curve.keys = std::move(keys);
  return {};
}

Json FieldCodec<SandwichGame::Curve>::Write(const SandwichGame::Curve& curve, WriteContext& ctx) {
  return FieldCodec<std::vector<Vector2>>::Write(curve.keys, ctx);
}

}  // namespace engine
