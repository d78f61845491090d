/*
 * Draws a string in the world as one textured quad and measures it in local units. Draw estimates
 * the text's height in screen pixels, rounds that to a stepped raster size, and asks the context
 * for a cached block of that size. The quad is then scaled back so that the raster size changes
 * sharpness, not extent. GetLocalSize measures at the nominal font size instead, so it needs
 * neither camera nor device. Both paths share StyleOf and EmUnits, which keeps the measured and
 * drawn sizes in step.
 */
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render.h"

namespace engine {
namespace {

// Raster sizes come in steps of 2^(1/6) (about 12%), so a text that moves or
// scales a little keeps its cached block, and mipmaps hide the difference.
constexpr float STEPS_PER_OCTAVE = 6.0f;
constexpr float MIN_RASTER = 8.0f;
// Text that is larger on screen is stretched from a block of this size, which bounds the texture's
// cost.
constexpr float MAX_RASTER = 256.0f;
// Text smaller than this on screen is not worth drawing.
constexpr float MIN_VISIBLE_PIXELS = 1.0f;

float RasterSize(float screenPixels) {
  // 100 and 105 pixels both land on step 40 and give 102, while 110 lands on step 41 and gives
  // 114. The input must be above zero for the logarithm; Draw has already turned away anything
  // under one pixel.
  const float stepped = std::exp2(std::round(std::log2(screenPixels) * STEPS_PER_OCTAVE) / STEPS_PER_OCTAVE);
  return std::round(std::clamp(stepped, MIN_RASTER, MAX_RASTER));
}

gfx::HorizontalAlign ToAlign(TextAlignment a) {
  switch (a) {
    case TextAlignment::Center: return gfx::HorizontalAlign::Center;
    case TextAlignment::Right: return gfx::HorizontalAlign::Right;
    case TextAlignment::Left: break;
  }
  return gfx::HorizontalAlign::Left;
}

// Where the anchor sits in the block: 0 left/bottom .. 1 right/top.
Vector2 AnchorPoint(TextAnchor anchor) {
  // Takes the anchors as numbered left to right, from the top row down. Value 5 gives column 2 and
  // row 1, so the point is (1, 0.5). The clamp keeps an unknown value on the block.
  const int i = std::clamp(static_cast<int>(anchor), 0, 8);
  return {0.5f * static_cast<float>(i % 3), 1.0f - 0.5f * static_cast<float>(i / 3)};
}

// `find` resolves a font name to a face (a device's or the measuring library's lookup).
template <class Find>
gfx::TextStyle StyleOf(const TextMesh& t, const gfx::FontFace& font, float pixels, Find&& find) {
  gfx::TextStyle style;
  style.font = font;
  // Fallback fonts that cannot be found are left out; the others keep their order.
  for (const FontName& name : t.fallbackFonts)
    if (gfx::FontFace face = find(name.font, name.index); !face.path.empty()) style.fallbacks.push_back(std::move(face));
  style.size = pixels;
  // The width is a fraction of the em, so the outline keeps its proportion at each raster size:
  // 0.05 at 100 pixels is 5 pixels.
  style.outlineWidth = std::max(t.outlineWidth, 0.0f) * pixels;
  style.outlineColor = {t.outlineColor.r, t.outlineColor.g, t.outlineColor.b, t.outlineColor.a};
  style.color = {t.color.r, t.color.g, t.color.b, 1.0f};  // alpha is applied when drawing
  style.horizontal = ToAlign(t.alignment);
  style.lineSpacing = t.lineSpacing;
  style.richText = t.richText;
  return style;
}

// Local units per em: fontSize "pixels" at 100 pixels per unit, times characterSize.
float EmUnits(const TextMesh& t) { return static_cast<float>(std::max(t.fontSize, 1)) * t.characterSize / 100.0f; }

}  // namespace

std::span<const std::pair<TextAnchor, const char*>> EnumNames(TextAnchor) {
  // The unnamed parameter only selects the overload. The array is static because the returned span
  // points into it.
  static const std::pair<TextAnchor, const char*> names[] = {
      {TextAnchor::UpperLeft, "UpperLeft"},     {TextAnchor::UpperCenter, "UpperCenter"},
      {TextAnchor::UpperRight, "UpperRight"},   {TextAnchor::MiddleLeft, "MiddleLeft"},
      {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
      {TextAnchor::LowerLeft, "LowerLeft"},     {TextAnchor::LowerCenter, "LowerCenter"},
      {TextAnchor::LowerRight, "LowerRight"}};
  return names;
}

std::span<const std::pair<TextAlignment, const char*>> EnumNames(TextAlignment) {
  static const std::pair<TextAlignment, const char*> names[] = {
      {TextAlignment::Left, "Left"}, {TextAlignment::Center, "Center"}, {TextAlignment::Right, "Right"}};
  return names;
}

Vector2 TextMesh::GetLocalSize() const {
  // Written as a negated comparison so that a NaN characterSize also ends here.
  if (text.empty() || !(characterSize > 0.0f)) return {0.0f, 0.0f};
  RenderSystem& system = RenderSystem::Current();
  const gfx::FontFace font = system.FindFont(this->font, fontIndex);
  if (font.path.empty()) return {0.0f, 0.0f};
  const float pixels = static_cast<float>(std::max(fontSize, 1));
  const auto find = [&system](const std::string& name, int index) { return system.FindFont(name, index); };
  const gfx::TextMetrics metrics = system.Fonts().Measure(text, StyleOf(*this, font, pixels, find));
  // Pixels become local units. With fontSize 50 and characterSize 1 an em is 0.5 units, so a block
  // of 200 by 50 pixels measures 2 by 0.5.
  return Vector2(metrics.size) * (EmUnits(*this) / pixels);
}

Rect TextMesh::GetLocalRect() const {
  const Vector2 size = GetLocalSize();
  const Vector2 anchorAt = AnchorPoint(anchor);
  // The anchor point sits at the local origin. A 2 by 1 block anchored at (1, 1) therefore starts
  // at (-2, -1).
  return {-size.x * anchorAt.x, -size.y * anchorAt.y, size.x, size.y};
}

void TextMesh::Draw(RenderContext& context) {
  if (text.empty() || color.a <= 0.0f || characterSize <= 0.0f) return;
  const Matrix4& world = GetTransform()->GetLocalToWorldMatrix();
  const float em = EmUnits(*this);
  // Column 1 is the transform's Y axis in world space, so its length is the vertical scale; column
  // 3, used below, is the origin.
  const float worldEm = em * glm::length(Vector3(world[1]));
  const float screenPixels = worldEm * context.PixelsPerUnitAt(Vector3(world[3]));
  // PixelsPerUnitAt gives 0 for a point at or behind a perspective camera, so such text stops
  // here; the negated test also catches NaN.
  if (!(screenPixels >= MIN_VISIBLE_PIXELS)) return;
  const gfx::FontFace font = context.Font(this->font, fontIndex);
  if (font.path.empty()) return;

  const float raster = RasterSize(screenPixels);
  const auto find = [&context](const std::string& name, int index) { return context.Font(name, index); };
  const gfx::TextTexture block = context.WorldText(text, StyleOf(*this, font, raster, find));
  if (!block.texture) return;

  // With an em of 0.5 and a raster of 100, a block 300 pixels wide becomes 1.5 units; at twice the
  // raster it has about twice the pixels and the same width.
  const Vector2 size = Vector2(block.size) * (em / raster);
  const Vector2 anchorAt = AnchorPoint(anchor);
  // The quad is centred on its origin; move its centre from the anchor point.
  const Vector3 centre(size.x * (0.5f - anchorAt.x), size.y * (0.5f - anchorAt.y), 0.0f);
  // The translation is applied in unscaled local units; scaling first would multiply the offset by
  // the block's size.
  const Matrix4 quad = glm::scale(glm::translate(world, centre), Vector3(size, 1.0f));

  gfx::Material material;
  material.shader = gfx::ShaderKind::UnlitTransparent;
  // The colours are already in the texture, so the tint is white and carries only alpha. A fade
  // therefore reuses the same block.
  material.color = {1.0f, 1.0f, 1.0f, color.a};
  material.texture = block.texture;
  context.DrawMesh(context.Primitive(PrimitiveType::Quad), quad, material);
}

DW_REGISTER_COMPONENT(TextMesh, "TextMesh") {
  t.Base<Renderer>();
  t.Field("text", &TextMesh::text);
  t.Field("fontSize", &TextMesh::fontSize);
  t.Field("characterSize", &TextMesh::characterSize);
  t.Field("color", &TextMesh::color);
  t.Field("anchor", &TextMesh::anchor);
  t.Field("alignment", &TextMesh::alignment);
  t.Field("lineSpacing", &TextMesh::lineSpacing);
  t.Field("richText", &TextMesh::richText);
  t.Field("font", &TextMesh::font);
  t.Field("fontIndex", &TextMesh::fontIndex);
  t.Field("outlineWidth", &TextMesh::outlineWidth);
  t.Field("outlineColor", &TextMesh::outlineColor);
}

}  // namespace engine
