/*
 * Loads the world's gravity, trigger setting and ignored layer pairs from a JSON file. Each entry
 * is checked on its own: a bad one is reported and leaves the present value, while a missing file
 * or key is silently accepted.
 */
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/physics/world_impl.h"
#include "platform/log/log.h"

namespace engine {

namespace {

void Warn(const std::string& file, const std::string& what) { platform::log::Warning("Physics: " + file + ": " + what); }

// A layer given by name or number; -1 when it is neither.
int LayerOf(const Json& j) {
  if (j.is_number_integer()) {
    const int layer = j.get<int>();
    // The range matches the 32 bits of a layer mask, since the result is used as an index and a
    // shift count.
    return layer >= 0 && layer <= 31 ? layer : -1;
  }
  if (j.is_string()) return LayerMask::NameToLayer(j.get<std::string>());
  return -1;
}

}  // namespace

void PhysicsWorld::Impl::LoadSettings(const std::string& file) {
  std::ifstream in(file);
  if (!in) return;  // no settings: the defaults
  // The false turns exceptions off; broken JSON comes back as a discarded value instead.
  const Json j = Json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Warn(file, "expected {\"gravity\": [x, y, z], \"ignore\": [[layer, layer], ...]}");
    return;
  }
  if (j.contains("gravity")) {
    const Json& g = j["gravity"];
    if (g.is_array() && g.size() == 3 && g[0].is_number() && g[1].is_number() && g[2].is_number())
      gravity = Vector3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
    else
      Warn(file, "gravity: expected [x, y, z], got " + g.dump());
  }
  if (j.contains("queriesHitTriggers")) {
    if (j["queriesHitTriggers"].is_boolean()) queriesHitTriggers = j["queriesHitTriggers"].get<bool>();
    else Warn(file, "queriesHitTriggers: expected true or false");
  }
  if (j.contains("ignore")) {
    const Json& list = j["ignore"];
    if (!list.is_array()) {
      Warn(file, "ignore: expected a list of [layer, layer] pairs");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& pair = list[i];
      // A malformed pair becomes -1 as well, so one warning covers both bad shape and unknown
      // layers.
      const int a = pair.is_array() && pair.size() == 2 ? LayerOf(pair[0]) : -1;
      const int b = pair.is_array() && pair.size() == 2 ? LayerOf(pair[1]) : -1;
      if (a < 0 || b < 0) {
        Warn(file, "ignore[" + std::to_string(i) + "]: " + pair.dump() + " does not name two known layers");
        continue;
      }
      // Set in both directions to keep the table symmetric: [3, 5] sets bit 5 of ignore[3] and bit
      // 3 of ignore[5].
      ignore[a] |= 1u << b;
      ignore[b] |= 1u << a;
    }
  }
}

}  // namespace engine
