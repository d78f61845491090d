#pragma once
// UILayer: the three stacks of screens. Higher layers draw above lower ones.

#include <span>
#include <string>
#include <utility>

enum class UILayer : int {
  BACKGROUND = 0,  // unused by the game's screens so far
  FOREGROUND = 1,  // the game view, result, settings, language, update, debug, HUDs
  OVERLAY = 2,     // splash and rating
  COUNT = 3,       // the number of layers, not a layer
};

// "BACKGROUND", "FOREGROUND", "OVERLAY"; "UILayer(<n>)" for anything else.
std::string UILayerName(UILayer layer);
// True for the three real layers (not COUNT, not an out-of-range cast).
constexpr bool IsValidLayer(UILayer layer) {
  return static_cast<int>(layer) >= 0 && layer < UILayer::COUNT;
}
// Names for content fields.
std::span<const std::pair<UILayer, const char*>> EnumNames(UILayer);
