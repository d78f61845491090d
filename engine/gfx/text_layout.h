#pragma once
// Line breaking and placement of rich text, in pixels, on SDL_ttf fonts.

#include <SDL_ttf.h>

#include <functional>

#include "engine/gfx/gfx.h"

namespace engine::gfx::text {

struct Segment {
  std::string text;   // one run's stretch of a line; never ends in spaces
  TTF_Font* font = nullptr;
  std::size_t face = 0;  // 0 the style's font, k its fallback k - 1
  int pixelSize = 0;
  glm::vec4 color{1.0f};
  int x = 0;          // from the line's left
  bool blank = false; // only spaces: nothing to draw
};

struct Line {
  std::vector<Segment> segments;
  int width = 0;
  int top = 0;      // from the block's top
  int baseline = 0; // from the block's top
};

struct Layout {
  std::vector<Line> lines;
  glm::ivec2 size{0};  // the outline's margin on each side included
  int outline = 0;     // pixels around the glyphs; lines start this far in
};

// Opens (or returns the already open) font of a face at a pixel size, with an
// outline of that many pixels (0 for the plain glyphs); null when it cannot.
// Face 0 is the style's font, face k its fallback k - 1.
using FontAt = std::function<TTF_Font*(std::size_t face, int pixelSize, int outline)>;

// Null fonts anywhere give an empty layout.
Layout LayOut(std::string_view text, const TextStyle& style, float pixelsPerUnit, const FontAt& fontAt);

// Straight-alpha RGBA block of the layout, lines aligned per style.horizontal.
// The outline, when there is one, is drawn for every line before any fill.
Image Rasterise(const Layout& layout, const TextStyle& style, const FontAt& fontAt);

}  // namespace engine::gfx::text
