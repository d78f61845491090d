/*
 * Turns a small subset of SVG into RGBA pixels in two steps. Parse reads the elements in document
 * order into an Icon of coloured rectangles, circles and stroked paths, and stops with an error
 * text at the first thing it cannot draw. Rasterise then tests sample points against those shapes
 * through Covers. Shape order carries through both steps: later shapes lie on top.
 */
#include "icongen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace icongen {
namespace {

std::optional<std::string> Attribute(const std::string& tag, const std::string& name) {
  // The leading \s keeps a short name from matching inside a longer one: "width" must not find
  // "stroke-width", nor "x" find "rx". It also means the tag text has to begin with a space.
  const std::regex re("\\s" + name + "\\s*=\\s*\"([^\"]*)\"");
  std::smatch m;
  if (!std::regex_search(tag, m, re)) return std::nullopt;
  return m[1].str();
}

bool Number(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The whole text must be one finite number: "12px", "" and "inf" all fail.
  return end != text.c_str() && *end == '\0' && std::isfinite(out);
}

// A missing optional attribute counts as success and leaves out untouched, so the shape keeps its
// default.
bool NumberAttribute(const std::string& tag, const std::string& name, double& out, std::string& error,
                     bool required = true) {
  std::optional<std::string> text = Attribute(tag, name);
  if (!text) {
    if (required) error = "missing " + name + " in " + tag;
    return !required;
  }
  if (!Number(*text, out)) {
    error = "bad number " + name + "=\"" + *text + "\"";
    return false;
  }
  return true;
}

bool ParseColour(const std::string& text, Colour& out) {
  if (text.size() != 7 || text[0] != '#') return false;
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  const unsigned long v = std::strtoul(text.c_str() + 1, nullptr, 16);
  // Each cast keeps the low eight bits: "#2a9d8f" gives 0x2a, then 0x2a9d cut to 0x9d, then 0x8f.
  out = {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
  return true;
}

// M/m, L/l and Q/q with their numbers; quadratic segments become 32 straight pieces.
bool ParsePath(const std::string& d, std::vector<Point>& line, std::string& error) {
  // The groups are command, number, separator and anything else, tried in that order. Numbers need
  // no separator: "10-5" reads as 10 and -5. The last group catches what is left, such as "Z", so
  // that it is reported and not skipped.
  const std::regex token("([MmLlQq])|(-?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)|([\\s,]+)|(.)");
  std::vector<std::pair<char, std::vector<double>>> commands;
  for (auto it = std::sregex_iterator(d.begin(), d.end(), token); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) commands.push_back({m[1].str()[0], {}});
    else if (m[2].matched) {
      if (commands.empty()) {
        error = "path data starts with a number";
        return false;
      }
      commands.back().second.push_back(std::strtod(m[2].str().c_str(), nullptr));
    } else if (m[4].matched) {
      error = "path command '" + m[4].str() + "' is not drawn by this tool";
      return false;
    }
  }
  Point at;
  for (const auto& [command, numbers] : commands) {
    const bool relative = std::islower(static_cast<unsigned char>(command));
    const char kind = char(std::toupper(static_cast<unsigned char>(command)));
    // Q takes a control point and an end point, the others one point. A command may repeat its
    // group, but "L 1 2 3" leaves a remainder and is refused.
    const size_t arity = kind == 'Q' ? 4 : 2;
    if (numbers.empty() || numbers.size() % arity != 0) {
      error = std::string("path command ") + command + " has the wrong count of numbers";
      return false;
    }
    for (size_t i = 0; i < numbers.size(); i += arity) {
      // Taken anew for each group, so a relative group starts where the previous one ended. Within
      // a Q, control and end both count from the same start.
      const Point base = relative ? at : Point{};
      if (kind == 'M' && i == 0) {
        at = {base.x + numbers[i], base.y + numbers[i + 1]};
        line.push_back(at);
      } else if (kind == 'Q') {
        const Point control{base.x + numbers[i], base.y + numbers[i + 1]};
        const Point end{base.x + numbers[i + 2], base.y + numbers[i + 3]};
        for (int s = 1; s <= 32; ++s) {
          // s starts at 1 because t = 0 would repeat the current point, and t = 1 lands exactly on
          // the end. From (0,0) with control (10,20) and end (20,0), s = 16 gives (10,10).
          const double t = s / 32.0, u = 1 - t;
          line.push_back({u * u * at.x + 2 * u * t * control.x + t * t * end.x,
                          u * u * at.y + 2 * u * t * control.y + t * t * end.y});
        }
        at = end;
      } else {
        at = {base.x + numbers[i], base.y + numbers[i + 1]};
        line.push_back(at);
      }
    }
  }
  if (line.empty()) error = "empty path";
  return !line.empty();
}

double SegmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // Clamping keeps the nearest point on the segment, which is what rounds the stroke's ends. For a
  // (0,0), b (10,0) and p (13,4), 1.3 becomes 1 and the distance is 5. A segment of no length uses
  // a and avoids dividing by zero.
  const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool Covers(const Shape& s, Point p) {
  switch (s.kind) {
    case Shape::Kind::Circle: return std::hypot(p.x - s.x, p.y - s.y) <= s.radius;
    case Shape::Kind::Rect: {
      // Distance to a rounded rectangle: inside the corner circles or the cross they span.
      const double r = std::min({s.radius, s.width / 2, s.height / 2});
      const double qx = std::abs(p.x - (s.x + s.width / 2)) - (s.width / 2 - r);
      const double qy = std::abs(p.y - (s.y + s.height / 2)) - (s.height / 2 - r);
      return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) <= r;
    }
    case Shape::Kind::Stroke: {
      // A path of one point has no segments for the loop below, so it is drawn as a dot.
      if (s.line.size() == 1) return std::hypot(p.x - s.line[0].x, p.y - s.line[0].y) <= s.strokeWidth / 2;
      for (size_t i = 1; i < s.line.size(); ++i)
        if (SegmentDistance(p, s.line[i - 1], s.line[i]) <= s.strokeWidth / 2) return true;
      return false;
    }
  }
  return false;
}

}  // namespace

std::optional<Icon> Parse(const std::string& svg, std::string& error) {
  Icon icon;
  // A letter must follow the "<", so closing tags and the XML declaration do not match.
  const std::regex element("<\\s*([A-Za-z]+)([^>]*)>");
  bool sawSvg = false;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1].str();
    const std::string tag = " " + (*it)[2].str();
    if (name == "svg") {
      sawSvg = true;
      std::optional<std::string> viewBox = Attribute(tag, "viewBox");
      double x = 0, y = 0;
      // The origin must be 0 0 because Rasterise only scales and never shifts. The negated
      // comparisons also refuse NaN sizes.
      if (!viewBox || std::sscanf(viewBox->c_str(), "%lf %lf %lf %lf", &x, &y, &icon.viewWidth, &icon.viewHeight) != 4 ||
          x != 0 || y != 0 || !(icon.viewWidth > 0) || !(icon.viewHeight > 0)) {
        error = "the svg element needs a viewBox \"0 0 W H\"";
        return std::nullopt;
      }
      continue;
    }
    Shape shape;
    // The paint is checked before the element name, so an unknown element without a fill is
    // reported for its colour.
    const std::string paint = Attribute(tag, name == "path" ? "stroke" : "fill").value_or("");
    if (!ParseColour(paint, shape.colour)) {
      error = "<" + name + "> needs a #RRGGBB " + (name == "path" ? "stroke" : "fill") + ", got \"" + paint + "\"";
      return std::nullopt;
    }
    if (name == "rect") {
      shape.kind = Shape::Kind::Rect;
      if (!NumberAttribute(tag, "x", shape.x, error, false) || !NumberAttribute(tag, "y", shape.y, error, false) ||
          !NumberAttribute(tag, "width", shape.width, error) || !NumberAttribute(tag, "height", shape.height, error) ||
          !NumberAttribute(tag, "rx", shape.radius, error, false))
        return std::nullopt;
    } else if (name == "circle") {
      shape.kind = Shape::Kind::Circle;
      if (!NumberAttribute(tag, "cx", shape.x, error) || !NumberAttribute(tag, "cy", shape.y, error) ||
          !NumberAttribute(tag, "r", shape.radius, error))
        return std::nullopt;
    } else if (name == "path") {
      shape.kind = Shape::Kind::Stroke;
      if (Attribute(tag, "fill").value_or("none") != "none") {
        error = "filled paths are not drawn by this tool";
        return std::nullopt;
      }
      // Covers measures plain distance to the line, which can only give round ends; other caps are
      // refused instead of being drawn wrongly.
      if (Attribute(tag, "stroke-linecap").value_or("round") != "round") {
        error = "only round stroke caps are drawn by this tool";
        return std::nullopt;
      }
      std::optional<std::string> d = Attribute(tag, "d");
      if (!d || !ParsePath(*d, shape.line, error)) {
        if (!d) error = "<path> without d";
        return std::nullopt;
      }
      if (!NumberAttribute(tag, "stroke-width", shape.strokeWidth, error)) return std::nullopt;
    } else {
      error = "<" + name + "> is not drawn by this tool";
      return std::nullopt;
    }
    icon.shapes.push_back(std::move(shape));
  }
  if (!sawSvg) {
    error = "no svg element";
    return std::nullopt;
  }
  return icon;
}

// Returns size * size * 4 bytes, row by row from the top, and starts fully transparent. size must
// not be negative.
std::vector<std::uint8_t> Rasterise(const Icon& icon, int size) {
  constexpr int SAMPLES = 4;
  std::vector<std::uint8_t> pixels(std::size_t(size) * std::size_t(size) * 4, 0);
  // Each axis has its own scale, so a viewBox that is not square is stretched to fill the square
  // image.
  const double sx = icon.viewWidth / size, sy = icon.viewHeight / size;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0;
      int covered = 0;
      for (int j = 0; j < SAMPLES; ++j) {
        for (int i = 0; i < SAMPLES; ++i) {
          // Samples sit at the centres of a 4 by 4 grid in the pixel. With a 24-wide viewBox at
          // size 48, the first one has x = 0.125 * 0.5 = 0.0625.
          const Point p{(px + (i + 0.5) / SAMPLES) * sx, (py + (j + 0.5) / SAMPLES) * sy};
          const Shape* top = nullptr;
          // Runs through all shapes without stopping, so the last one covering the point wins.
          for (const Shape& s : icon.shapes)
            if (Covers(s, p)) top = &s;
          if (!top) continue;
          ++covered;
          r += top->colour.r;
          g += top->colour.g;
          b += top->colour.b;
        }
      }
      std::uint8_t* out = &pixels[(std::size_t(py) * std::size_t(size) + std::size_t(px)) * 4];
      // Leaves the pixel at zero and keeps the averages below from dividing by zero.
      if (covered == 0) continue;
      // Straight (not premultiplied) alpha, as PNG stores it.
      out[0] = std::uint8_t(std::lround(r / covered));
      out[1] = std::uint8_t(std::lround(g / covered));
      out[2] = std::uint8_t(std::lround(b / covered));
      // Colour is averaged over the covered samples only, so edges do not darken; coverage goes
      // into alpha alone. Four of 16 samples give 63.75, rounded to 64.
      out[3] = std::uint8_t(std::lround(255.0 * covered / (SAMPLES * SAMPLES)));
    }
  }
  return pixels;
}

}  // namespace icongen
