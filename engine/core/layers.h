#pragma once
// Layer names (0-31) and tags, read from assets/settings/layers.json:
// {"layers": {"Default": 0, "UI": 5, "Floor": 8, ...}, "tags": ["Player", ...]}.

#include <cstdint>
#include <string>

namespace engine {

struct LayerMask {
  // The layer number of a name, or -1.
  static int NameToLayer(const std::string& name);
  static std::string LayerToName(int layer);
  // A mask with the bits of the named layers.
  static uint32_t GetMask(std::initializer_list<std::string> names);
  // Reloads the names from the content folder (done once at start-up).
  static void Load();
  static void Set(const std::string& name, int layer);
};

}  // namespace engine
