/*
 * Works out where a small square goes over a UI element and converts pixel positions by a device
 * scale. A caller takes the element's rectangle, anchors a square in it, and can test whether one
 * rectangle lies within another. The scale is the only state kept between calls, so positions
 * converted before it is set come back unchanged.
 */
#include "src/core/utils/ui_rect_extension.h"

#include <cmath>

#include "engine/core/camera.h"
#include "src/core/utils/logger.h"

namespace {

float deviceScale = 1.0f;

// How far each corner moves inwards, so rectangles that only share an edge
// do not count as one inside the other through rounding.
constexpr float CORNER_INSET = 0.1f;

}  // namespace

engine::Rect UIRectExtension::GetScreenRect(const engine::RectTransform& rectTransform) {
  engine::Vector3 corners[4];
  rectTransform.GetWorldCorners(corners);
  // Under an overlay canvas world space is view pixels already.
  engine::Vector2 topLeft(corners[1].x, corners[1].y);
  engine::Vector2 bottomRight(corners[3].x, corners[3].y);
  // Both corners move by the same amount, so only y changes: top 500, bottom 400 and a safe area
  // starting at 50 give y 350 and height 100.
  float safeBottom = engine::Screen::SafeArea().y;
  topLeft.y -= safeBottom;
  bottomRight.y -= safeBottom;
  return engine::Rect{topLeft.x, bottomRight.y, bottomRight.x - topLeft.x, topLeft.y - bottomRight.y};
}

engine::Vector2 UIRectExtension::ConvertRectToPosition(engine::Rect rect, int position, float size) {
  float left = rect.x;
  // With x 100, width 200 and size 40, left is 100, centre 180 and right 260.
  float centreX = rect.x + rect.width / 2.0f - size / 2.0f;
  float right = rect.x + rect.width - size;
  float top = rect.y + rect.height - size;
  float centreY = rect.y + rect.height / 2.0f - size / 2.0f;
  float bottom = rect.y;
  switch (position) {
    case 0: return {left, top};
    case 1: return {centreX, top};
    case 2: return {right, top};
    case 3: return {left, centreY};
    case 4: return {centreX, centreY};
    case 5: return {right, centreY};
    case 6: return {left, bottom};
    case 7: return {centreX, bottom};
    case 8: return {right, bottom};
    default: return {0.0f, 0.0f};
  }
}

bool UIRectExtension::IsRectContainsRect(engine::Rect ad, engine::Rect parentRect) {
  // Only ad shrinks, so an ad that sticks out by less than 0.1 still passes.
  float left = ad.x + CORNER_INSET;
  float right = ad.x + ad.width - CORNER_INSET;
  float bottom = ad.y + CORNER_INSET;
  float top = ad.y + ad.height - CORNER_INSET;
  return parentRect.Contains({left, bottom}) && parentRect.Contains({left, top}) &&
         parentRect.Contains({right, top}) && parentRect.Contains({right, bottom});
}

engine::Vector2 UIRectExtension::PixelPositionToDP(engine::Vector2 pos) { return pos / deviceScale; }

void UIRectExtension::SetDeviceScale(float scale) {
  // NaN needs the finite test, because NaN <= 0 is false.
  if (!std::isfinite(scale) || scale <= 0.0f) {
    Logger::Error("UIRectExtension: ignoring the device scale " + LogMessage(scale).Text() + "; keeping " +
                      LogMessage(deviceScale).Text(),
                  Logger::TAG);
    return;
  }
  deviceScale = scale;
}

float UIRectExtension::DeviceScale() { return deviceScale; }
