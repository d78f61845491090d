/*
 * Keeps the layer names in one table, shared by log text and content fields.
 */
#include "src/ui/viewstack/ui_layer.h"

namespace {
constexpr std::pair<UILayer, const char*> NAMES[] = {
    {UILayer::BACKGROUND, "BACKGROUND"},
    {UILayer::FOREGROUND, "FOREGROUND"},
    {UILayer::OVERLAY, "OVERLAY"},
};
}  // namespace

std::string UILayerName(UILayer layer) {
  for (const auto& [value, name] : NAMES)
    if (value == layer) return name;
  // UILayer::COUNT, for example, gives "UILayer(3)".
  return "UILayer(" + std::to_string(static_cast<int>(layer)) + ")";
}

std::span<const std::pair<UILayer, const char*>> EnumNames(UILayer) { return NAMES; }
