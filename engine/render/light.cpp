/*
 * Enters a light into the render system while it is enabled, and converts its fields to the
 * lighting values the gfx layer takes.
 */
#include "engine/render/render.h"

namespace engine {

// The argument only picks the overload; the static table keeps the returned span valid.
std::span<const std::pair<LightType, const char*>> EnumNames(LightType) {
  static const std::pair<LightType, const char*> names[] = {{LightType::Directional, "Directional"}};
  return names;
}

void Light::OnEnable() { RenderSystem::Current().Add(this); }

void Light::OnDisable() {
  // With no world or render system there is no list to leave.
  if (World* world = World::TryCurrent())
    if (auto* system = world->FindSystem<RenderSystem>()) system->Remove(this);
}

// A snapshot by value: later changes need a new call. Alpha is dropped.
gfx::Lighting Light::ToLighting() const {
  gfx::Lighting lighting;
  lighting.direction = GetTransform()->Forward();
  lighting.color = {color.r, color.g, color.b};
  lighting.intensity = intensity;
  lighting.skyColor = {ambientSkyColor.r, ambientSkyColor.g, ambientSkyColor.b};
  lighting.groundColor = {ambientGroundColor.r, ambientGroundColor.g, ambientGroundColor.b};
  return lighting;
}

DW_REGISTER_COMPONENT(Light, "Light") {
  t.Field("type", &Light::type);
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("ambientSkyColor", &Light::ambientSkyColor);
  t.Field("ambientGroundColor", &Light::ambientGroundColor);
}

}  // namespace engine
