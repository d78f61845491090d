// The vector icon painted into desktop bitmaps: the shapes land where the
// SVG puts them at every size, edges are smoothed, and what the tool cannot
// draw is refused by name.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "tools/icongen/icongen.h"

namespace {

using Rgba = std::array<int, 4>;

// Turns fractions of the icon into one pixel by truncation and reads its four bytes from a
// row-major buffer. At size 48, a y of 0.76 gives 36.48 and so row 36. Fractions must stay below
// 1, since 1.0 would index one row or column past the end.
Rgba At(const std::vector<std::uint8_t>& pixels, int size, double fx, double fy) {
  const int x = int(fx * size), y = int(fy * size);
  const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// A file that does not open leaves the text empty, so the caller's assertions are what report it.
std::string ShippedIcon() {
  std::ifstream file(DW_ICON_SVG);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(IconGen, ShippedIconLandsWhereTheSvgPutsItAtEverySize) {
  std::string error;
  const std::optional<icongen::Icon> icon = icongen::Parse(ShippedIcon(), error);
  ASSERT_TRUE(icon) << error;
  // The probes below touch only some of the shapes, so the count is what shows that one was
  // dropped.
  ASSERT_EQ(icon->shapes.size(), 7u);
  struct Probe {
    const char* what;
    double x, y;  // fractions of the icon
    Rgba colour;
  };
  const Probe probes[] = {
      {"outside the rounded corner", 0.04, 0.04, {0, 0, 0, 0}},
      {"the tile", 0.5, 0.9, {0xFF, 0xB3, 0x47, 255}},
      {"the plate", 0.5, 0.76, {0xF7, 0xE1, 0xB5, 255}},
      {"the plate's middle", 0.5, 0.53, {0xFF, 0xB3, 0x47, 255}},
      {"the red arc's top", 0.5, 0.30, {0xE0, 0x47, 0x5B, 255}},
  };
  for (int size : {48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const std::vector<std::uint8_t> pixels = icongen::Rasterise(*icon, size);
    // At indexes without a bounds check, so the buffer size is settled before any probe reads it.
    ASSERT_EQ(pixels.size(), std::size_t(size * size * 4));
    for (const Probe& p : probes) EXPECT_EQ(At(pixels, size, p.x, p.y), p.colour) << p.what;
  }
}

TEST(IconGen, EdgesArePartlyCovered) {
  std::string error;
  const auto icon = icongen::Parse(
      "<svg viewBox=\"0 0 4 4\"><circle cx=\"2\" cy=\"2\" r=\"1.5\" fill=\"#102030\"/></svg>", error);
  ASSERT_TRUE(icon) << error;
  // Four pixels over a four-unit viewBox make one pixel one unit. The circle then reaches from 0.5
  // to 3.5, cutting the pixel at column 0, row 2, and covering the pixel at 2, 2 whole: its far
  // corner is 1.41 from the centre, within the radius of 1.5.
  const std::vector<std::uint8_t> pixels = icongen::Rasterise(*icon, 4);
  EXPECT_EQ(At(pixels, 4, 0.0, 0.0)[3], 0);  // the corner pixel lies outside the circle
  const Rgba edge = At(pixels, 4, 0.0, 0.5);
  EXPECT_GT(edge[3], 0);
  EXPECT_LT(edge[3], 255);
  // Alpha is set to 0 on both sides so that only the colour is compared.
  EXPECT_EQ((Rgba{edge[0], edge[1], edge[2], 0}), (Rgba{0x10, 0x20, 0x30, 0}));  // straight colour, not darkened
  EXPECT_EQ(At(pixels, 4, 0.5, 0.5)[3], 255);
}

TEST(IconGen, WhatItCannotDrawIsRefusedByName) {
  struct Case {
    const char* svg;
    const char* named;
  };
  const Case cases[] = {
      {"<svg viewBox=\"0 0 8 8\"><ellipse cx=\"1\" cy=\"1\" rx=\"1\" ry=\"2\" fill=\"#000000\"/></svg>", "<ellipse>"},
      {"<svg viewBox=\"0 0 8 8\"><circle cx=\"1\" cy=\"1\" r=\"1\" fill=\"red\"/></svg>", "#RRGGBB"},
      {"<svg viewBox=\"0 0 8 8\"><path d=\"M0 0 C1 1 2 2 3 3\" stroke=\"#000000\" stroke-width=\"1\"/></svg>", "'C'"},
      {"<svg viewBox=\"0 0 8 8\"><path d=\"M0 0 q1 1\" stroke=\"#000000\" stroke-width=\"1\"/></svg>", "count"},
      {"<svg viewBox=\"0 0 8 8\"><path d=\"M0 0 l1 1\" fill=\"#000000\" stroke=\"#000000\"/></svg>", "filled"},
      {"<svg viewBox=\"0 0 8 8\"><rect x=\"0\" y=\"0\" width=\"wide\" height=\"1\" fill=\"#000000\"/></svg>", "width"},
      {"<svg width=\"8\"></svg>", "viewBox"},
      {"<circle cx=\"1\" cy=\"1\" r=\"1\" fill=\"#000000\"/>", "no svg"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a message left by an earlier refusal cannot satisfy the
    // search below.
    std::string error;
    EXPECT_FALSE(icongen::Parse(c.svg, error)) << c.svg;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.svg << " -> " << error;
  }
}

}  // namespace
