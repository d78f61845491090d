#include <algorithm>
#include <cmath>

#include "engine/gfx/text_layout.h"
#include "platform/log/log.h"

namespace engine::gfx::text {
namespace {

// GL implementations guarantee textures this large; bigger text is a layout mistake.
constexpr int MAX_BLOCK = 8192;

std::uint8_t ToByte(float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Draws white coverage from SDL_ttf in `color` over the block (straight alpha).
void Composite(Image& block, SDL_Surface* glyphs, int left, int top, glm::vec4 color) {
  const float cr = float(ToByte(color.x)), cg = float(ToByte(color.y)), cb = float(ToByte(color.z));
  for (int y = 0; y < glyphs->h; ++y) {
    const int by = top + y;
    if (by < 0 || by >= block.height) continue;
    const auto* row = static_cast<const std::uint8_t*>(glyphs->pixels) + std::size_t(y) * std::size_t(glyphs->pitch);
    for (int x = 0; x < glyphs->w; ++x) {
      const int bx = left + x;
      if (bx < 0 || bx >= block.width) continue;
      const float sa = float(row[x * 4 + 3]) / 255.0f * color.w;
      if (sa <= 0.0f) continue;
      std::uint8_t* d = &block.pixels[(std::size_t(by) * std::size_t(block.width) + std::size_t(bx)) * 4];
      const float da = float(d[3]) / 255.0f;
      const float outA = sa + da * (1.0f - sa);
      const auto mix = [&](float src, std::uint8_t dst) {
        return std::uint8_t(std::lround((src * sa + float(dst) * da * (1.0f - sa)) / outA));
      };
      d[0] = mix(cr, d[0]);
      d[1] = mix(cg, d[1]);
      d[2] = mix(cb, d[2]);
      d[3] = ToByte(outA);
    }
  }
}

// Renders a segment's white coverage with a font and draws it in `color`.
void DrawSegment(Image& block, TTF_Font* font, const std::string& text, int left, int top, glm::vec4 color) {
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (rendered == nullptr) {
    platform::log::Warning(std::string("Gfx: cannot render text: ") + TTF_GetError());
    return;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(rendered);
  if (rgba == nullptr) return;
  SDL_LockSurface(rgba);
  Composite(block, rgba, left, top, color);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
}

}  // namespace

Image Rasterise(const Layout& layout, const TextStyle& style, const FontAt& fontAt) {
  Image block;
  if (layout.size.x <= 0 || layout.size.y <= 0) return block;
  if (layout.size.x > MAX_BLOCK || layout.size.y > MAX_BLOCK) {
    platform::log::Warning("Gfx: text block of " + std::to_string(layout.size.x) + "x" +
                           std::to_string(layout.size.y) + " pixels is clipped to " + std::to_string(MAX_BLOCK));
  }
  block.width = std::min(layout.size.x, MAX_BLOCK);
  block.height = std::min(layout.size.y, MAX_BLOCK);
  // Transparent pixels carry the colour of the block's edge (the outline's, or
  // the text's) so filtering does not darken or tint the edges.
  const glm::vec4 edge = layout.outline > 0 ? style.outlineColor : style.color;
  block.pixels.resize(std::size_t(block.width) * std::size_t(block.height) * 4);
  for (std::size_t i = 0; i < block.pixels.size(); i += 4) {
    block.pixels[i] = ToByte(edge.x);
    block.pixels[i + 1] = ToByte(edge.y);
    block.pixels[i + 2] = ToByte(edge.z);
    block.pixels[i + 3] = 0;
  }

  const float align = style.horizontal == HorizontalAlign::Left     ? 0.0f
                      : style.horizontal == HorizontalAlign::Center ? 0.5f
                                                                    : 1.0f;
  const int pad = layout.outline;
  const int inner = layout.size.x - 2 * pad;
  // Every outline first, so one line's outline never covers the next line's glyphs.
  for (const bool outline : {true, false}) {
    if (outline && pad == 0) continue;
    for (const Line& line : layout.lines) {
      const int lineLeft = pad + int(std::floor(float(inner - line.width) * align));
      for (const Segment& s : line.segments) {
        if (s.blank) continue;
        const int left = lineLeft + s.x, top = line.baseline - TTF_FontAscent(s.font);
        if (!outline) {
          DrawSegment(block, s.font, s.text, left, top, s.color);
        } else if (TTF_Font* outlined = fontAt(s.face, s.pixelSize, pad)) {
          // SDL_ttf grows an outlined rendering by the outline on every side.
          DrawSegment(block, outlined, s.text, left - pad, top - pad, style.outlineColor);
        }
      }
    }
  }
  return block;
}

}  // namespace engine::gfx::text
