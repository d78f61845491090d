/*
 * Gives materials access by property name on top of plain members, along with cloning, a shared
 * default and registration of their fields. Each getter and setter compares the name with the
 * constants below; a mismatch logs a warning, after which getters return a fallback and setters
 * change nothing. Texture scale and offset have no storage of their own: both live in textureST.
 */
#include <set>

#include "engine/render/render.h"
#include "platform/log/log.h"

namespace engine {
namespace {

// These names serve both the lookups by name and the field registration at the end, so changing
// one changes both.
const char* COLOR = "_Color";
const char* TEXTURE = "_Texture";
const char* TEXTURE_ST = "_Texture_ST";
const char* GLOSSINESS = "_Glossiness";

// Game code asks for properties by name every frame; a wrong name is said once.
void WarnMissing(const Material& m, const char* kind, const std::string& name) {
  // The key is kind and name without the material, so a second material missing the same property
  // logs nothing.
  static std::set<std::string> said;
  if (!said.insert(std::string(kind) + ":" + name).second) return;
  platform::log::Warning("Render: material \"" + m.GetName() + "\" has no " + kind + " property \"" + name + "\"");
}

bool IsTextureName(const std::string& name) { return name == TEXTURE; }

}  // namespace

std::span<const std::pair<MaterialShader, const char*>> EnumNames(MaterialShader) {
  static const std::pair<MaterialShader, const char*> names[] = {
      {MaterialShader::Lit, "Lit"},
      {MaterialShader::LitTransparent, "LitTransparent"},
      {MaterialShader::Unlit, "Unlit"},
      {MaterialShader::UnlitTransparent, "UnlitTransparent"}};
  return names;
}

// The suffix is added each time, so a clone of "Wood (Instance)" is named "Wood (Instance)
// (Instance)".
std::unique_ptr<Material> Material::Clone() const {
  auto copy = std::make_unique<Material>();
  copy->CopyPropertiesFrom(*this);
  copy->SetName((GetName().empty() ? std::string("Material") : GetName()) + " (Instance)");
  return copy;
}

// Copies values but not the name. A new property must be added here, or clones will lose it.
void Material::CopyPropertiesFrom(const Material& other) {
  shader = other.shader;
  color = other.color;
  texture = other.texture;
  textureST = other.textureST;
  glossiness = other.glossiness;
}

// Says that the name exists, not that every getter takes it: "_Color" is true here, yet
// GetFloat("_Color") warns and returns 0.
bool Material::HasProperty(const std::string& name) const {
  return name == COLOR || name == TEXTURE || name == TEXTURE_ST || name == GLOSSINESS;
}

Color Material::GetColor(const std::string& name) const {
  if (name == COLOR) return color;
  WarnMissing(*this, "colour", name);
  return Color::Clear();
}

void Material::SetColor(const std::string& name, Color value) {
  if (name == COLOR) {
    color = value;
    return;
  }
  WarnMissing(*this, "colour", name);
}

Vector4 Material::GetVector(const std::string& name) const {
  if (name == TEXTURE_ST) return textureST;
  // A colour can also be read and written as a vector, but "_Texture_ST" is not reachable through
  // GetColor.
  if (name == COLOR) return color.ToVector();
  WarnMissing(*this, "vector", name);
  return Vector4(0.0f);
}

void Material::SetVector(const std::string& name, Vector4 value) {
  if (name == TEXTURE_ST) {
    textureST = value;
  } else if (name == COLOR) {
    color = Color(value.x, value.y, value.z, value.w);
  } else {
    WarnMissing(*this, "vector", name);
  }
}

float Material::GetFloat(const std::string& name) const {
  if (name == GLOSSINESS) return glossiness;
  WarnMissing(*this, "float", name);
  return 0.0f;
}

void Material::SetFloat(const std::string& name, float value) {
  if (name == GLOSSINESS) {
    glossiness = value;
    return;
  }
  WarnMissing(*this, "float", name);
}

const std::string& Material::GetTexture(const std::string& name) const {
  // The result is a reference, so the fallback needs a string that outlives the call.
  static const std::string none;
  if (IsTextureName(name)) return texture;
  WarnMissing(*this, "texture", name);
  return none;
}

void Material::SetTexture(const std::string& name, std::string path) {
  if (IsTextureName(name)) {
    texture = std::move(path);
    return;
  }
  WarnMissing(*this, "texture", name);
}

// Scale is x and y of textureST, offset is z and w: (2, 2, 0.5, 0) repeats the texture twice each
// way and shifts it by half in x. The fallbacks, scale 1 and offset 0, leave coordinates
// unchanged.
Vector2 Material::GetTextureScale(const std::string& name) const {
  if (IsTextureName(name)) return {textureST.x, textureST.y};
  WarnMissing(*this, "texture", name);
  return {1.0f, 1.0f};
}

void Material::SetTextureScale(const std::string& name, Vector2 scale) {
  if (!IsTextureName(name)) return WarnMissing(*this, "texture", name);
  // Writes only its own half, so the offset in z and w survives.
  textureST.x = scale.x;
  textureST.y = scale.y;
}

Vector2 Material::GetTextureOffset(const std::string& name) const {
  if (IsTextureName(name)) return {textureST.z, textureST.w};
  WarnMissing(*this, "texture", name);
  return {0.0f, 0.0f};
}

void Material::SetTextureOffset(const std::string& name, Vector2 offset) {
  if (!IsTextureName(name)) return WarnMissing(*this, "texture", name);
  textureST.z = offset.x;
  textureST.w = offset.y;
}

// Built on the first call and shared by all callers, hence const; clone it to get one that can be
// changed.
const Material& Material::Default() {
  static const Material* material = [] {
    auto* m = new Material();  // lives as long as the process: renderers may draw with it at exit
    m->SetName("Default");
    return m;
  }();
  return *material;
}

DW_REGISTER_ASSET(Material, "Material") {
  // Registered as a field but not matched by the lookups above, so HasProperty("shader") is false.
  t.Field("shader", &Material::shader);
  t.Field(COLOR, &Material::color);
  t.Field(TEXTURE, &Material::texture);
  t.Field(TEXTURE_ST, &Material::textureST);
  t.Field(GLOSSINESS, &Material::glossiness);
}

}  // namespace engine
