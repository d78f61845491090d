/*
 * Turns a mesh component's settings into at most one device draw per camera pass. Enabling a
 * renderer puts it on the render system's list and disabling takes it off. Draw finds the object's
 * MeshFilter, culls by a bounding sphere, then picks a level of detail and a resolved material.
 * Material access goes through the first slot of the list, which the setters and GetMaterial
 * create on demand.
 */
#include <algorithm>

#include "engine/render/render.h"

namespace engine {

void Renderer::OnEnable() { RenderSystem::Current().Add(this); }

void Renderer::OnDisable() {
  // At world shutdown the system may already be gone; never make a new one then.
  if (World* world = World::TryCurrent())
    if (auto* system = world->FindSystem<RenderSystem>()) system->Remove(this);
}

std::span<const std::pair<PrimitiveType, const char*>> EnumNames(PrimitiveType) {
  // Static, so the returned span stays valid after the call; the unnamed parameter only selects
  // the overload.
  static const std::pair<PrimitiveType, const char*> names[] = {
      {PrimitiveType::Cube, "Cube"},       {PrimitiveType::Sphere, "Sphere"}, {PrimitiveType::Cylinder, "Cylinder"},
      {PrimitiveType::Capsule, "Capsule"}, {PrimitiveType::Torus, "Torus"},   {PrimitiveType::Cone, "Cone"},
      {PrimitiveType::Plane, "Plane"},     {PrimitiveType::Quad, "Quad"}};
  return names;
}

gfx::PrimitiveShape ToShape(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Cube: return gfx::PrimitiveShape::Cube;
    case PrimitiveType::Sphere: return gfx::PrimitiveShape::Sphere;
    case PrimitiveType::Cylinder: return gfx::PrimitiveShape::Cylinder;
    case PrimitiveType::Capsule: return gfx::PrimitiveShape::Capsule;
    case PrimitiveType::Torus: return gfx::PrimitiveShape::Torus;
    case PrimitiveType::Cone: return gfx::PrimitiveShape::Cone;
    case PrimitiveType::Plane: return gfx::PrimitiveShape::Plane;
    case PrimitiveType::Quad: return gfx::PrimitiveShape::Quad;
  }
  return gfx::PrimitiveShape::Cube;  // a number out of range in content
}

float BoundingRadius(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Cube: return 0.8661f;     // half the cube's diagonal
    case PrimitiveType::Sphere: return 0.5f;
    case PrimitiveType::Cylinder: return 1.1181f; // height 2, diameter 1
    case PrimitiveType::Capsule: return 1.0f;
    case PrimitiveType::Torus: return 0.5f;
    case PrimitiveType::Cone: return 0.7072f;     // height 1, base diameter 1, centred
    case PrimitiveType::Plane: return 7.0711f;    // 10 x 10
    case PrimitiveType::Quad: return 0.7072f;
  }
  // An unknown value gets the largest radius here, so the cube that ToShape substitutes is not
  // culled too early.
  return 7.0711f;
}

Material* MeshRenderer::GetSharedMaterial() const { return materials.empty() ? nullptr : materials.front().Get(); }

void MeshRenderer::SetSharedMaterial(Material* material) {
  if (materials.empty()) materials.emplace_back();
  materials.front().SetShared(material);
}

Material* MeshRenderer::GetMaterial() {
  // A new slot names no asset, so Own() copies Material::Default().
  if (materials.empty()) materials.emplace_back();
  return materials.front().Own();
}

Color MeshRenderer::GetColor() const {
  const Material* m = GetSharedMaterial();
  // Reading never makes an own copy, unlike SetColor below, which goes through GetMaterial so that
  // other users of the asset keep their colour.
  return (m ? *m : Material::Default()).color;
}

void MeshRenderer::SetColor(Color color) { GetMaterial()->color = color; }

void MeshRenderer::Draw(RenderContext& context) {
  // A cached lookup: while it reads null each Draw searches again, so a filter added later is
  // picked up.
  MeshFilter* filter = filter_.Get();
  if (!filter) {
    filter = GetComponent<MeshFilter>();
    if (!filter) return;  // nothing to draw yet
    filter_ = filter;
  }
  const Matrix4& world = GetTransform()->GetLocalToWorldMatrix();
  const Vector3 centre(world[3]);
  // The longest basis column is the largest axis scale. A cube scaled (1, 3, 2) gives 3, so its
  // radius becomes 0.8661 * 3 = 2.598.
  const float scale = std::max({glm::length(Vector3(world[0])), glm::length(Vector3(world[1])),
                                glm::length(Vector3(world[2]))});
  const float radius = BoundingRadius(filter->mesh) * scale;
  if (!context.IsVisible(centre, radius)) {
    context.CountCulled();
    return;
  }
  context.DrawMesh(context.Primitive(filter->mesh, context.ScreenDiameter(centre, radius)), world,
                   context.Resolve(GetSharedMaterial()));
}

DW_REGISTER_COMPONENT(Renderer, "Renderer") { t.Field("sortingOrder", &Renderer::sortingOrder); }

DW_REGISTER_COMPONENT(MeshFilter, "MeshFilter") { t.Field("mesh", &MeshFilter::mesh); }

DW_REGISTER_COMPONENT(MeshRenderer, "MeshRenderer") {
  t.Base<Renderer>();
  t.Field("materials", &MeshRenderer::materials);
}

}  // namespace engine
