#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "tools/devserver/devserver.h"

namespace devserver {

namespace {

constexpr int MAX_SIDE = 4096;

struct Rgba {
  float r = 1, g = 1, b = 1;
};

Rgba Colour(const std::string& text, Rgba fallback) {
  if (text.size() != 7 || text[0] != '#') return fallback;
  try {
    auto channel = [&text](std::size_t at) { return float(std::stoi(text.substr(at, 2), nullptr, 16)) / 255.0f; };
    return {channel(1), channel(3), channel(5)};
  } catch (const std::exception&) {
    return fallback;
  }
}

Rgba Mix(Rgba a, Rgba b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Coverage of a shape edge at signed distance d (pixels, negative inside): a
// one-pixel ramp, so the art is smooth without supersampling.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// One frame of a glazed doughnut that bobs and turns its sprinkles, drawn
// into the cell at (x0, y0). t runs 0..1 over the loop, so the last frame
// leads back into the first.
void DrawDoughnut(std::vector<std::uint8_t>& pixels, int width, int x0, int y0, int cell, Rgba icing, float t) {
  const Rgba cream{0.988f, 0.922f, 0.824f}, dough{0.85f, 0.63f, 0.40f}, doughShade{0.66f, 0.45f, 0.26f};
  const Rgba sprinkles[] = {{0.96f, 0.96f, 0.94f}, {0.36f, 0.72f, 0.92f}, {0.98f, 0.82f, 0.25f}, {0.45f, 0.80f, 0.45f}};
  const float s = float(cell);
  const float two_pi = 2.0f * std::numbers::pi_v<float>;
  const float cx = s * 0.5f, cy = s * (0.52f + 0.04f * std::sin(two_pi * t));
  const float outer = s * 0.36f, hole = s * 0.12f;
  // Eight-fold sprinkles turned by one eighth over the loop look seamless.
  const float turn = t * two_pi / 8.0f;
  for (int y = 0; y < cell; ++y) {
    for (int x = 0; x < cell; ++x) {
      const float px = float(x) + 0.5f - cx, py = float(y) + 0.5f - cy;
      const float r = std::sqrt(px * px + py * py);
      const float angle = std::atan2(py, px);
      Rgba c = cream;
      // Shadow under the doughnut.
      const float sx = px / 1.0f, sy = (float(y) + 0.5f - s * 0.9f) * 3.0f;
      c = Mix(c, Rgba{0.80f, 0.70f, 0.60f}, 0.6f * Cover(std::sqrt(sx * sx + sy * sy) - outer * 0.8f));
      const float ring = std::max(r - outer, hole - r);
      c = Mix(c, Mix(dough, doughShade, std::clamp(py / outer, 0.0f, 1.0f) * 0.6f), Cover(ring));
      // A wavy glaze edge, like icing that ran a little.
      const float wave = std::sin(angle * 7.0f + 1.3f) * s * 0.02f;
      const float glaze = std::max(r - (outer - s * 0.05f + wave), (hole + s * 0.03f) - r);
      c = Mix(c, icing, Cover(glaze));
      if (glaze < 0) {
        for (int k = 0; k < 8; ++k) {
          const float a = turn + two_pi * float(k) / 8.0f + (k % 2 ? 0.2f : 0.0f);
          const float rr = (hole + outer) * 0.5f + (k % 2 ? s * 0.04f : -s * 0.03f);
          const float qx = px - std::cos(a) * rr, qy = py - std::sin(a) * rr;
          // A short rounded stick across the ring.
          const float along = std::clamp(qx * std::cos(a + 1.2f) + qy * std::sin(a + 1.2f), -s * 0.03f, s * 0.03f);
          const float dx = qx - along * std::cos(a + 1.2f), dy = qy - along * std::sin(a + 1.2f);
          c = Mix(c, sprinkles[k % 4], Cover(std::sqrt(dx * dx + dy * dy) - s * 0.012f));
        }
      }
      // A soft highlight on the upper left of the glaze.
      const float hx = px + outer * 0.45f, hy = py + outer * 0.45f;
      if (glaze < 0) c = Mix(c, Rgba{1, 1, 1}, 0.35f * Cover(std::sqrt(hx * hx + hy * hy) - s * 0.05f));
      const std::size_t at = (std::size_t(y0 + y) * std::size_t(width) + std::size_t(x0 + x)) * 3;
      pixels[at] = std::uint8_t(std::lround(c.r * 255.0f));
      pixels[at + 1] = std::uint8_t(std::lround(c.g * 255.0f));
      pixels[at + 2] = std::uint8_t(std::lround(c.b * 255.0f));
    }
  }
}

void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string MakeFoodSheet(int columns, int rows, int cell, const std::string& icing) {
  if (columns < 1 || rows < 1 || cell < 8 || columns * cell > MAX_SIDE || rows * cell > MAX_SIDE) return {};
  const int width = columns * cell, height = rows * cell;
  const Rgba glaze = Colour(icing, Rgba{0.95f, 0.55f, 0.70f});
  std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 3);
  const int frames = columns * rows;
  for (int f = 0; f < frames; ++f)
    DrawDoughnut(pixels, width, (f % columns) * cell, (f / columns) * cell, cell, glaze, float(f) / float(frames));
  std::string png;
  if (!stbi_write_png_to_func(Append, &png, width, height, 3, pixels.data(), width * 3)) return {};
  return png;
}

}  // namespace devserver
