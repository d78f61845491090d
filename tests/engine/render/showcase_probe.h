#pragma once
// What a frame of the Showcase scene must show, checked against the scene as
// loaded in the running world: a picture that is not blank, each primitive's
// colour on the primitive, and text-coloured glyphs inside the title's
// rectangle. The render tests check a frame drawn in-process; the end-to-end
// test checks the game's --screenshot file with the same rules.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/render/render.h"

namespace showcase {

using engine::Color;
using engine::Vector3;

// A point on a primitive (in its object's local space) that nothing else
// covers in the composition.
struct Spot {
  const char* object;
  Vector3 local;
};

inline const std::vector<Spot>& Spots() {
  static const std::vector<Spot> spots = {
      {"Tomato", {0, 0.1f, -0.3f}},    {"Cheese", {0, 0.1f, -0.3f}},   {"Donut", {0, 0, -0.375f}},
      {"Honey Jar", {0, 0.6f, -0.45f}}, {"Sausage", {0.3f, 0.6f, -0.2f}}, {"Cone", {0, 0, 0}},
      {"Scoop", {0, -0.1f, -0.3f}},
  };
  return spots;
}

// Hue in degrees and saturation (0..1) of an sRGB colour.
inline std::pair<float, float> HueSaturation(float r, float g, float b) {
  const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), range = hi - lo;
  if (hi <= 0.0f || range <= 1e-6f) return {0.0f, 0.0f};
  float hue;
  if (hi == r) {
    hue = std::fmod((g - b) / range + 6.0f, 6.0f);
  } else if (hi == g) {
    hue = (b - r) / range + 2.0f;
  } else {
    hue = (r - g) / range + 4.0f;
  }
  return {hue * 60.0f, range / hi};
}

inline bool SameHue(glm::u8vec4 pixel, Color want) {
  const auto [h, s] = HueSaturation(pixel.x / 255.0f, pixel.y / 255.0f, pixel.z / 255.0f);
  const auto [wh, ws] = HueSaturation(want.r, want.g, want.b);
  const float apart = std::abs(std::fmod(h - wh + 540.0f, 360.0f) - 180.0f);
  return s >= 0.5f * ws && apart <= 24.0f;
}

// Not blank: many colours, none taking most of the picture. Empty when so.
inline std::vector<std::string> BlankFaults(const engine::gfx::Image& frame) {
  std::vector<std::string> faults;
  std::map<int, int> bins;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const glm::u8vec4 p = frame.At(x, y);
      ++bins[(p.x >> 4) << 8 | (p.y >> 4) << 4 | (p.z >> 4)];
    }
  int largest = 0;
  for (const auto& [bin, count] : bins) largest = std::max(largest, count);
  if (bins.size() < 40) faults.push_back("only " + std::to_string(bins.size()) + " colours: the frame looks blank");
  if (largest > frame.width * frame.height * 6 / 10) faults.push_back("one colour covers most of the frame");
  return faults;
}

// `frame` is the game's view only, top row first; Screen must have its size.
inline std::vector<std::string> CheckFrame(const engine::gfx::Image& frame) {
  using namespace engine;
  std::vector<std::string> faults;
  Camera* camera = Camera::Main();
  if (!camera) return {"the scene has no main camera"};
  const auto at = [&](int x, int y) { return frame.At(x, frame.height - 1 - y); };  // y up
  const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < frame.width && y < frame.height; };

  for (std::string& fault : BlankFaults(frame)) faults.push_back(std::move(fault));

  // Each primitive's colour on it: most of a 9 x 9 patch around its spot.
  for (const Spot& spot : Spots()) {
    GameObject* o = FindGameObject(spot.object);
    MeshRenderer* renderer = o ? o->GetComponent<MeshRenderer>() : nullptr;
    if (!renderer || !renderer->GetSharedMaterial()) {
      faults.push_back(std::string("no primitive \"") + spot.object + "\" in the scene");
      continue;
    }
    const Color want = renderer->GetSharedMaterial()->color;
    const Vector3 screen = camera->WorldToScreenPoint(o->GetTransform()->TransformPoint(spot.local));
    const int cx = static_cast<int>(screen.x), cy = static_cast<int>(screen.y);
    int matching = 0, total = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        if (!inside(cx + dx, cy + dy)) continue;
        ++total;
        matching += SameHue(at(cx + dx, cy + dy), want) ? 1 : 0;
      }
    if (total == 0 || matching * 100 < total * 45) {
      const glm::u8vec4 p = inside(cx, cy) ? at(cx, cy) : glm::u8vec4(0);
      faults.push_back(std::string(spot.object) + " at (" + std::to_string(cx) + ", " + std::to_string(cy) +
                       ") is not its colour " + want.ToHex() + ": " + std::to_string(matching) + " of " +
                       std::to_string(total) + " pixels, centre " + Color(p.x / 255.0f, p.y / 255.0f, p.z / 255.0f).ToHex());
    }
  }

  // The title: glyph pixels of the text's colour inside its rectangle on screen.
  GameObject* title = FindGameObject("Title");
  TextMesh* text = title ? title->GetComponent<TextMesh>() : nullptr;
  if (!text) {
    faults.push_back("no \"Title\" text in the scene");
    return faults;
  }
  const Rect local = text->GetLocalRect();
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (Vector3 corner : {Vector3(local.x, local.y, 0), Vector3(local.x + local.width, local.y, 0),
                         Vector3(local.x, local.y + local.height, 0),
                         Vector3(local.x + local.width, local.y + local.height, 0)}) {
    const Vector3 s = camera->WorldToScreenPoint(title->GetTransform()->TransformPoint(corner));
    x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
  }
  int glyphs = 0, area = 0;
  const glm::ivec3 ink = glm::ivec3(glm::round(Vector3(text->color.r, text->color.g, text->color.b) * 255.0f));
  for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
    for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x) {
      if (!inside(x, y)) continue;
      ++area;
      const glm::ivec3 p(at(x, y));
      if (glm::all(glm::lessThanEqual(glm::abs(p - ink), glm::ivec3(36)))) ++glyphs;
    }
  if (area < 1000) faults.push_back("the title's rectangle is only " + std::to_string(area) + " pixels on screen");
  if (glyphs * 100 < area * 4)
    faults.push_back("the title's rectangle holds " + std::to_string(glyphs) + " text-coloured pixels of " +
                     std::to_string(area));
  return faults;
}

}  // namespace showcase
