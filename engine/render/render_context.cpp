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

RenderContext::RenderContext(RenderSystem& system, gfx::Device& target, const Camera& drawn, int viewPixelsHigh)
    : device(target),
      camera(drawn),
      cameraPosition(drawn.GetTransform()->GetPosition()),
      cameraRotation(drawn.GetTransform()->GetRotation()),
      viewHeight(viewPixelsHigh),
      system_(system) {}

gfx::Material RenderContext::Resolve(const Material* material) {
  const Material& m = material ? *material : Material::Default();
  gfx::Material out;
  out.shader = ToShaderKind(m.shader);
  out.color = m.color.ToVector();
  out.texture = m.texture.empty() ? gfx::TextureHandle{} : Texture(m.texture);
  out.textureST = m.textureST;
  out.glossiness = m.glossiness;
  return out;
}

gfx::MeshHandle RenderContext::Primitive(PrimitiveType type) { return device.PrimitiveMesh(ToShape(type)); }

gfx::TextureHandle RenderContext::Texture(const std::string& path, gfx::TextureWrap wrap) {
  return system_.TextureFor(path, wrap);
}

gfx::TextureHandle RenderContext::GeneratedTexture(const std::string& key, const std::function<gfx::Image()>& make) {
  return system_.GeneratedTexture(key, make);
}

gfx::FontFace RenderContext::Font(const std::string& fileName, int index) { return system_.FindFont(fileName, index); }

float RenderContext::PixelsPerUnitAt(Vector3 point) const {
  const float height = static_cast<float>(viewHeight);
  if (camera.orthographic) return camera.orthographicSize > 0.0f ? height / (2.0f * camera.orthographicSize) : 0.0f;
  const float along = glm::dot(point - cameraPosition, cameraRotation * Vector3(0.0f, 0.0f, 1.0f));
  if (along <= 1e-4f) return 0.0f;
  const float halfFov = 0.5f * camera.fieldOfView * math::DEG2RAD;
  return height / (2.0f * along * std::tan(halfFov));
}

void RenderContext::DrawMesh(gfx::MeshHandle mesh, const Matrix4& world, const gfx::Material& material) {
  device.DrawMesh(mesh, world, material);
}

}  // namespace engine
