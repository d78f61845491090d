#pragma once
// UIRectExtension: screen-rectangle arithmetic for placing small overlays
// (audio-ad badges) over UI elements. Rectangles are in view pixels, origin
// bottom left, y up. Each call is a handful of float operations, apart from
// GetScreenRect, which lays out the element's parent chain (O(depth)).

#include "engine/core/math.h"
#include "engine/ui/ui.h"

class UIRectExtension {
 public:
  // The element's rectangle on screen, measured from the bottom of the safe
  // area: x is its top-left corner's x, y its bottom-right corner's y, width
  // right minus left, height top minus bottom. The engine's canvases are
  // screen overlays, so no camera takes part; the game's view has no system
  // navigation bar inside it, so nothing is added for one.
  static engine::Rect GetScreenRect(const engine::RectTransform& rectTransform);

  // The bottom-left corner of a size x size square anchored in rect at one
  // of nine positions, row by row from the top: 0 top-left, 1 top-centre,
  // 2 top-right, 3 centre-left, 4 centre, 5 centre-right, 6 bottom-left,
  // 7 bottom-centre, 8 bottom-right. Any other position gives (0, 0).
  static engine::Vector2 ConvertRectToPosition(engine::Rect rect, int position, float size);

  // True when all four corners of ad, each moved 0.1 inwards on both axes,
  // lie inside parentRect (edges count as inside).
  static bool IsRectContainsRect(engine::Rect ad, engine::Rect parentRect);

  // pos divided by the device scale (pixels per density-independent point).
  static engine::Vector2 PixelPositionToDP(engine::Vector2 pos);
  // The audio-ad SDK reports the device scale when it starts; until then it
  // is 1. A scale that is not a positive finite number is ignored (it would
  // turn every position into infinity) and logged.
  static void SetDeviceScale(float scale);
  static float DeviceScale();
};
