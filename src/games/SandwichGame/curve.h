#pragma once
// Curve: a value over time given by keys, for motion profiles set in
// content (the refused-flip wobble). Include SandwichGame.h, not this file.

#include <string>
#include <vector>

#include "engine/core/core.h"

namespace SandwichGame {

// Keys (time, value) with rising times. Between two keys the value eases in
// and out (zero slope at every key), so a key is a peak or a rest; before the
// first key it holds the first value, after the last the last one, and a
// curve without keys is 0 everywhere. Evaluate costs a scan of the keys.
// Content: [[0, 0], [0.3, 0.1], [1, 0]].
struct Curve {
  std::vector<engine::Vector2> keys;

  float Evaluate(float time) const;
};

}  // namespace SandwichGame

namespace engine {
template <>
struct FieldCodec<SandwichGame::Curve> {
  static std::string Read(const Json& j, SandwichGame::Curve& curve, ReadContext& ctx);
  static Json Write(const SandwichGame::Curve& curve, WriteContext& ctx);
};
}  // namespace engine
