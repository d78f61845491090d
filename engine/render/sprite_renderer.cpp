#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render.h"

namespace engine {

void SpriteRenderer::Draw(RenderContext& context) {
  if (sprite.empty() || color.a <= 0.0f || pixelsPerUnit <= 0.0f) return;
  // Clamped: a flipped or filtered edge must not pick up the opposite edge.
  // No mipmaps: sprites are drawn near their own size.
  const gfx::TextureHandle texture =
      context.Texture(sprite, {gfx::TextureFilter::Bilinear, gfx::TextureWrap::Clamp});
  if (!texture) return;
  const Vector2 size = Vector2(context.device.TextureSize(texture)) / pixelsPerUnit;
  const Matrix4 quad = glm::scale(GetTransform()->GetLocalToWorldMatrix(), Vector3(size, 1.0f));

  gfx::Material material;
  material.shader = gfx::ShaderKind::UnlitTransparent;
  material.color = color.ToVector();
  material.texture = texture;
  // A flip mirrors the picture, not the quad, so the quad keeps facing the camera.
  material.textureST = {flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f, flipX ? 1.0f : 0.0f, flipY ? 1.0f : 0.0f};
  context.DrawMesh(context.Primitive(PrimitiveType::Quad), quad, material);
}

DW_REGISTER_COMPONENT(SpriteRenderer, "SpriteRenderer") {
  t.Base<Renderer>();
  t.Field("sprite", &SpriteRenderer::sprite);
  t.Field("color", &SpriteRenderer::color);
  t.Field("flipX", &SpriteRenderer::flipX);
  t.Field("flipY", &SpriteRenderer::flipY);
  t.Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit);
}

}  // namespace engine
