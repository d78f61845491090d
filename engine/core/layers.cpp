/*
 * Maps layer names to numbers from 0 to 31 and builds bit masks from names. One table serves the
 * whole program; it starts with the built-in names, and Load adds or overrides entries through Set
 * without clearing it. Names from the settings file are therefore found only once Load has run.
 */
#include "engine/core/layers.h"

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "platform/log/log.h"

namespace engine {
namespace {
std::map<std::string, int>& Names() {
  static std::map<std::string, int> names = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2},
                                             {"Water", 4}, {"UI", 5}};
  return names;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
  auto it = Names().find(name);
  return it == Names().end() ? -1 : it->second;
}

std::string LayerMask::LayerToName(int layer) {
  // The map is sorted by name, so when two names share a number the alphabetically first is
  // returned.
  for (const auto& [name, value] : Names())
    if (value == layer) return name;
  return {};
}

// Unknown names add no bit. With the built-in names, "Water" and "UI" give bits 4 and 5, so 16 +
// 32 = 48.
uint32_t LayerMask::GetMask(std::initializer_list<std::string> names) {
  uint32_t mask = 0;
  for (const std::string& n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
  return mask;
}

void LayerMask::Set(const std::string& name, int layer) {
  if (layer >= 0 && layer < 32) Names()[name] = layer;
}

void LayerMask::Load() {
  std::string file = AssetDatabase::Root() + "/settings/layers.json";
  std::ifstream in(file);
  if (!in) return;  // the built-in names stay
  // With exceptions turned off, malformed text yields a discarded value, which the next test
  // catches.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.contains("layers") || !j["layers"].is_object()) {
    platform::log::Warning("Content: " + file + ": expected {\"layers\": {name: number}}");
    return;
  }
  for (const auto& [name, value] : j["layers"].items()) {
    if (!value.is_number_integer() || value.get<int>() < 0 || value.get<int>() > 31) {
      platform::log::Warning("Content: " + file + ": layer \"" + name + "\" must be a number from 0 to 31");
      continue;
    }
    Set(name, value.get<int>());
  }
}

}  // namespace engine
