/*
 * Paints a test picture of coloured, dark-framed square cells and returns it as PNG bytes in a
 * string. The colour texts are parsed once into a palette, each pixel then picks its colour by
 * cell number, and the PNG writer hands its output to a callback that appends to the result. An
 * empty string means a side out of range or a failed encoding.
 */
#include <stb_image_write.h>

#include <cstdint>

#include "tools/devserver/devserver.h"

namespace devserver {

namespace {

constexpr int MAX_SIDE = 4096;

struct Rgb {
  std::uint8_t r = 255, g = 255, b = 255;
};

// Reads "#ff8000" as 255, 128, 0. Text of another shape, or digits std::stoi cannot start on,
// gives white.
Rgb ParseColour(const std::string& text) {
  Rgb colour;
  if (text.size() != 7 || text[0] != '#') return colour;
  auto channel = [&text](int at) {
    return static_cast<std::uint8_t>(std::stoi(text.substr(static_cast<std::size_t>(at), 2), nullptr, 16));
  };
  try {
    colour = {channel(1), channel(3), channel(5)};
  } catch (const std::exception&) {
    colour = {};
  }
  return colour;
}

void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string MakePicture(int width, int height, int cell, const std::vector<std::string>& colours) {
  if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) return {};
  if (cell < 1) cell = 1;
  std::vector<Rgb> palette;
  for (const std::string& c : colours) palette.push_back(ParseColour(c));
  if (palette.empty()) palette.push_back(Rgb{});
  // Rounds up so that a cut-off cell at the right edge has its own number: width 100 with cell 30
  // gives 4 columns, and the second row starts at index 4.
  int columns = (width + cell - 1) / cell;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int index = (y / cell) * columns + x / cell;
      Rgb c = palette[static_cast<std::size_t>(index) % palette.size()];
      // A darker frame around each cell shows where the cells are.
      if (x % cell == 0 || y % cell == 0) c = {static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2),
                                               static_cast<std::uint8_t>(c.b / 2)};
      std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
      pixels[at] = c.r;
      pixels[at + 1] = c.g;
      pixels[at + 2] = c.b;
    }
  }
  std::string png;
  if (!stbi_write_png_to_func(Append, &png, width, height, 3, pixels.data(), width * 3)) return {};
  return png;
}

}  // namespace devserver
