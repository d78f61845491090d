#pragma once
// Draws the game's vector icon (a small subset of SVG: <rect> with rx,
// <circle>, and stroked <path> made of M/L/Q commands, solid #RRGGBB colours)
// into square RGBA pictures, so the desktop gets bitmaps of its own art at
// every size it asks for. Anything outside the subset is refused by name
// rather than drawn wrong.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace icongen {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct Point {
  double x = 0, y = 0;
};

struct Shape {
  enum class Kind { Rect, Circle, Stroke } kind = Kind::Rect;
  Colour colour;
  // Rect: x, y, width, height, corner radius. Circle: centre and radius.
  double x = 0, y = 0, width = 0, height = 0, radius = 0;
  // Stroke: the path flattened to a polyline, and its width (round caps and joins).
  std::vector<Point> line;
  double strokeWidth = 0;
};

struct Icon {
  double viewWidth = 0, viewHeight = 0;
  std::vector<Shape> shapes;  // painted in order, later ones on top
};

// Parses the SVG text; on failure nullopt and error says what was refused.
std::optional<Icon> Parse(const std::string& svg, std::string& error);

// Paints the icon into a size x size picture, RGBA rows from the top,
// transparent where nothing is drawn; edges are smoothed with 4 x 4 samples
// per pixel. Costs size^2 x 16 x (number of shapes) inside tests.
std::vector<std::uint8_t> Rasterise(const Icon& icon, int size);

}  // namespace icongen
