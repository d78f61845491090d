#include "engine/gfx/gfx.h"

#include <algorithm>
#include <cmath>

namespace engine::gfx {

PixelRect Letterbox(glm::ivec2 drawableSize, float aspect) {
  const int width = drawableSize.x, height = drawableSize.y;
  if (width <= 0 || height <= 0) return {};
  if (!(aspect > 0.0f) || !std::isfinite(aspect)) return {0, 0, width, height};

  // Whichever side is too long for the aspect gets the bars; the other is kept whole.
  const double fitWidth = double(height) * aspect;
  if (fitWidth <= width) {
    const int w = std::max(1, int(std::lround(fitWidth)));
    return {(width - w) / 2, 0, w, height};
  }
  const int h = std::max(1, int(std::lround(double(width) / aspect)));
  return {0, (height - h) / 2, width, h};
}

glm::vec2 WindowToView(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize,
                       const PixelRect& view) {
  if (windowSize.x <= 0 || windowSize.y <= 0) return {-1.0f, -1.0f};
  const glm::vec2 scale = glm::vec2(drawableSize) / glm::vec2(windowSize);
  const glm::vec2 pixel = windowPoint * scale;
  // Window y runs down from the top; the view's runs up from its bottom.
  const float fromBottom = float(drawableSize.y) - pixel.y;
  return {pixel.x - float(view.x), fromBottom - float(view.y)};
}

bool ViewContains(const PixelRect& view, glm::vec2 viewPoint) {
  return viewPoint.x >= 0.0f && viewPoint.y >= 0.0f && viewPoint.x <= float(view.width) &&
         viewPoint.y <= float(view.height);
}

}  // namespace engine::gfx
