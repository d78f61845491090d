/*
 * Draws UI text by turning it into a cached texture and submitting that texture as one UI
 * rectangle. Sizes cross between two spaces on the way: the text is laid out at view pixels, then
 * its block is divided by the same scale to get back to canvas units for placement.
 */
#include <cmath>

#include "engine/gfx/device_impl.h"

namespace engine::gfx {

TextTexture Device::Text(std::string_view text, const TextStyle& style) {
  return impl_->CachedTextAt(text, style, 1.0f);
}

void Device::DrawUiText(const UiText& text) {
  Impl& d = *impl_;
  Pass* pass = d.Current(Pass::Kind::Ui, "DrawUiText");
  // A view without height would make scale 0, and the sizes below are divided by it.
  if (pass == nullptr || text.text.empty() || d.view.height <= 0) return;
  // Rasterise at the pixels the canvas really covers, so text stays sharp at any window size.
  const float scale = float(d.view.height) / pass->canvas.y;
  TextStyle style = text.style;
  style.wrapWidth = text.wrap && text.rect.width > 0.0f ? text.rect.width : 0.0f;
  const TextTexture block = d.CachedTextAt(text.text, style, scale);
  if (!block.texture) return;

  // With a view 1080 high and a canvas 720 high, scale is 1.5, so a 300x60 pixel block covers
  // 200x40 canvas units.
  const glm::vec2 size = glm::vec2(block.size) / scale;
  const float alignX = style.horizontal == HorizontalAlign::Left ? 0.0f
                       : style.horizontal == HorizontalAlign::Center ? 0.5f
                                                                     : 1.0f;
  const float alignY = style.vertical == VerticalAlign::Bottom ? 0.0f
                       : style.vertical == VerticalAlign::Middle ? 0.5f
                                                                 : 1.0f;
  // The leftover space goes negative when the block is larger than the rectangle; centred text
  // then overflows equally on both sides.
  glm::vec2 corner(text.rect.x + (text.rect.width - size.x) * alignX, text.rect.y + (text.rect.height - size.y) * alignY);
  // Whole pixels: a block between pixels would be filtered soft.
  corner = glm::round(corner * scale) / scale;

  UiDraw draw;
  draw.rect = {corner.x, corner.y, size.x, size.y};
  draw.texture = block.texture;
  draw.alpha = text.alpha * style.color.w;
  draw.clip = text.clip;
  DrawUi(draw);
}

}  // namespace engine::gfx
