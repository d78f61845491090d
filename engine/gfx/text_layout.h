#pragma once
// Line breaking and placement of rich text, in pixels, on SDL_ttf fonts.

#include <SDL_ttf.h>

#include <functional>

#include "engine/gfx/gfx.h"

namespace engine::gfx::text {

struct Segment {
  std::string text;   // one run's stretch of a line; never ends in spaces
  TTF_Font* font = nullptr;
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
  glm::ivec2 size{0};
};

// Opens (or returns the already open) font of the text's face at a pixel size;
// null when it cannot.
using FontAt = std::function<TTF_Font*(int pixelSize)>;

// Null fonts anywhere give an empty layout.
Layout LayOut(std::string_view text, const TextStyle& style, float pixelsPerUnit, const FontAt& fontAt);

// Straight-alpha RGBA block of the layout, lines aligned per style.horizontal.
Image Rasterise(const Layout& layout, const TextStyle& style);

}  // namespace engine::gfx::text
