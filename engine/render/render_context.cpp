/*
 * Works out, for one camera's pass, what can be skipped and how much detail the rest needs. The
 * constructor turns the view-projection matrix into six world-space planes for IsVisible and keeps
 * the camera's pose for the pixel-size methods. ScreenDiameter builds on PixelsPerUnitAt, and a
 * size in pixels lets Primitive pick a coarser mesh for small shapes. Textures, fonts and colour
 * swaps are left to the RenderSystem, whose caches outlast the pass.
 */
#include <cmath>

#include "engine/render/render.h"

namespace engine {
namespace {

gfx::ShaderKind ToShaderKind(MaterialShader shader) {
  switch (shader) {
    case MaterialShader::LitTransparent: return gfx::ShaderKind::LitTransparent;
    case MaterialShader::Unlit: return gfx::ShaderKind::Unlit;
    case MaterialShader::UnlitTransparent: return gfx::ShaderKind::UnlitTransparent;
    case MaterialShader::Lit: break;
  }
  return gfx::ShaderKind::Lit;
}

}  // namespace

RenderContext::RenderContext(RenderSystem& system, gfx::Device& target, const Camera& drawn,
                             const Matrix4& viewProjection, int viewPixelsHigh)
    : device(target),
      camera(drawn),
      cameraPosition(drawn.GetTransform()->GetPosition()),
      cameraRotation(drawn.GetTransform()->GetRotation()),
      viewHeight(viewPixelsHigh),
      system_(system) {
  // The clip volume's sides as planes in world space (rows of the matrix added and subtracted).
  const Matrix4 t = glm::transpose(viewProjection);
  // glm indexes a matrix by column, so after the transpose t[i] is row i.
  const Vector4 sides[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (int i = 0; i < 6; ++i) {
    // Dividing by the normal's length turns plane values into world distances that can be compared
    // with a radius. A plane without a normal becomes (0, 0, 0, 1), whose value is 1 everywhere,
    // so it rejects nothing.
    const float length = glm::length(Vector3(sides[i]));
    planes_[i] = length > 0.0f ? sides[i] / length : Vector4(0, 0, 0, 1);
  }
}

bool RenderContext::IsVisible(Vector3 centre, float radius) const {
  // A sphere is dropped only when it lies wholly outside one plane. Near a corner of the volume it
  // can pass all six and still be out of view, which costs a draw but loses nothing visible.
  for (const Vector4& plane : planes_)
    if (glm::dot(Vector3(plane), centre) + plane.w < -radius) return false;
  return true;
}

gfx::Material RenderContext::Resolve(const Material* material) {
  const Material& m = material ? *material : Material::Default();
  gfx::Material out;
  out.shader = ToShaderKind(m.shader);
  out.color = system_.DrawnColor(m.color).ToVector();
  out.texture = m.texture.empty() ? gfx::TextureHandle{} : Texture(m.texture);
  out.textureST = m.textureST;
  out.glossiness = m.glossiness;
  return out;
}

gfx::MeshHandle RenderContext::Primitive(PrimitiveType type, float screenPixels) {
  // Diameters below which half and a third of the segments keep the outline within ~1.5 pixels.
  constexpr float HALF_DETAIL_BELOW = 160.0f;
  constexpr float THIRD_DETAIL_BELOW = 48.0f;
  // A 100-pixel shape gets level 1 and a 30-pixel one level 2; level 0 is full detail.
  const int level = screenPixels < THIRD_DETAIL_BELOW ? 2 : screenPixels < HALF_DETAIL_BELOW ? 1 : 0;
  return system_.PrimitiveAt(type, level);
}

gfx::TextureHandle RenderContext::Texture(const std::string& path, const gfx::TextureSettings& settings) {
  return system_.TextureFor(path, settings);
}

gfx::TextureHandle RenderContext::GeneratedTexture(const std::string& key, const std::function<gfx::Image()>& make) {
  return system_.GeneratedTexture(key, make);
}

gfx::TextTexture RenderContext::WorldText(std::string_view text, const gfx::TextStyle& style) {
  return system_.WorldText(text, style);
}

gfx::FontFace RenderContext::Font(const std::string& fileName, int index) { return system_.FindFont(fileName, index); }

float RenderContext::PixelsPerUnitAt(Vector3 point) const {
  const float height = static_cast<float>(viewHeight);
  // With 1080 pixels and an orthographicSize of 5 this gives 108 pixels per unit, whatever the
  // distance.
  if (camera.orthographic) return camera.orthographicSize > 0.0f ? height / (2.0f * camera.orthographicSize) : 0.0f;
  const float along = glm::dot(point - cameraPosition, cameraRotation * Vector3(0.0f, 0.0f, 1.0f));
  if (along <= 1e-4f) return 0.0f;
  const float halfFov = 0.5f * camera.fieldOfView * math::DEG2RAD;
  return height / (2.0f * along * std::tan(halfFov));
}

float RenderContext::ScreenDiameter(Vector3 centre, float radius) const {
  constexpr float HUGE_PIXELS = 1e9f;
  const Vector3 forward = cameraRotation * Vector3(0.0f, 0.0f, 1.0f);
  // A sphere that reaches the camera's plane has no finite size on screen, so it counts as huge.
  // Otherwise the scale is taken at its nearest point, which errs towards more detail.
  if (!camera.orthographic && glm::dot(centre - cameraPosition, forward) <= radius) return HUGE_PIXELS;
  const float ppu = PixelsPerUnitAt(centre - forward * radius);
  return ppu > 0.0f ? 2.0f * radius * ppu : HUGE_PIXELS;
}

void RenderContext::CountCulled() { system_.CountCulled(); }

void RenderContext::DrawMesh(gfx::MeshHandle mesh, const Matrix4& world, const gfx::Material& material) {
  device.DrawMesh(mesh, world, material);
}

}  // namespace engine
