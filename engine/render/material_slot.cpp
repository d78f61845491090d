/*
 * Manages a slot that refers to a shared material and may also own a private copy, and reads and
 * writes that slot as JSON. The copy is made on the first call to Own or read from an inline
 * object. In JSON a shared material is null, a path or an object reference, while an owned one is
 * an object with its fields and an optional "from" naming the shared material behind it. Readers
 * return an error text, empty on success.
 */
#include "engine/render/render.h"

namespace engine {
namespace {

const char* FROM = "from";

// Reads the fields of an inline material over `into`; "type" may name the class.
std::string ReadInline(const Json& j, Material& into, ReadContext& ctx) {
  const TypeInfo* type = TypeRegistry::Get().Find<Material>();
  for (const auto& [key, value] : j.items()) {
    if (key == FROM) continue;
    if (key == "type") {
      if (!value.is_string() || value.get<std::string>() != "Material")
        return "an inline material's \"type\" must be \"Material\"";
      continue;
    }
    const FieldInfo* field = type ? type->FindField(key) : nullptr;
    if (!field) return "unknown material field \"" + key + "\"";
    if (std::string err = field->read(&into, value, ctx); !err.empty()) return key + ": " + err;
  }
  return {};
}

// A shared material by asset path, or (while copying live objects) by reference.
std::string ReadShared(const Json& j, Material*& out, ReadContext& ctx) {
  // Null is valid and means no material. A path is loaded even while validating; a reference
  // leaves `out` null then.
  out = nullptr;
  if (j.is_null()) return {};
  if (j.is_string()) {
    out = World::Current().Assets().Load<Material>(j.get<std::string>());
    if (!out) return "cannot load material \"" + j.get<std::string>() + "\"";
    return {};
  }
  Object* found = nullptr;
  if (std::string err = detail::ReadObjectRef(j, typeid(Material), found, ctx, "Material"); !err.empty()) return err;
  if (ctx.validating) return {};
  out = dynamic_cast<Material*>(found);
  if (found && !out) return "the referenced object is not a material";
  return {};
}

Json WriteShared(const Material* m, WriteContext& ctx) {
  if (!m) return nullptr;
  if (!m->GetPath().empty()) return m->GetPath();
  return detail::WriteObjectRef(m, ctx);  // made in code: copies refer to the same object
}

}  // namespace

MaterialSlot::MaterialSlot(const MaterialSlot& other) : shared_(other.shared_) {
  // The copy is cloned so that changing one slot's material never shows in the other; the shared
  // material stays common to both.
  if (other.own_) own_ = other.own_->Clone();
}

MaterialSlot& MaterialSlot::operator=(const MaterialSlot& other) {
  // Without this, self-assignment would replace the copy with a clone and leave pointers from
  // Own() dangling.
  if (this == &other) return *this;
  shared_ = other.shared_;
  own_ = other.own_ ? other.own_->Clone() : nullptr;
  return *this;
}

// The slot keeps ownership; the pointer dies when the copy is replaced or dropped.
Material* MaterialSlot::Own() {
  if (!own_) {
    const Material* from = shared_.Get();
    own_ = (from ? *from : Material::Default()).Clone();
  }
  return own_.get();
}

void MaterialSlot::SetShared(Material* material) {
  shared_ = material;
  own_.reset();
}

// Leaves shared_ as it is, so the slot still knows what its copy came from.
void MaterialSlot::SetOwn(std::unique_ptr<Material> material) { own_ = std::move(material); }

std::string FieldCodec<MaterialSlot>::Read(const Json& j, MaterialSlot& slot, ReadContext& ctx) {
  // "$id" marks an object reference; any other object is an inline material.
  if (!j.is_object() || j.contains("$id")) {
    Material* shared = nullptr;
    if (std::string err = ReadShared(j, shared, ctx); !err.empty()) return err;
    if (!ctx.validating) slot.SetShared(shared);
    return {};
  }
  Material* shared = nullptr;
  if (j.contains(FROM)) {
    if (std::string err = ReadShared(j[FROM], shared, ctx); !err.empty()) return std::string(FROM) + ": " + err;
  }
  // Built aside, so a failed read leaves the slot untouched. Base values go in first and inline
  // fields over them: {"from": "a.mat", "_Glossiness": 0.2} changes only the glossiness.
  auto own = std::make_unique<Material>();
  if (shared) own->CopyPropertiesFrom(*shared);
  if (std::string err = ReadInline(j, *own, ctx); !err.empty()) return err;
  if (ctx.validating) return {};
  own->SetName((shared ? shared->GetName() : std::string("Material")) + " (Instance)");
  // The order matters: SetShared drops any owned copy, so SetOwn has to come after it.
  slot.SetShared(shared);
  slot.SetOwn(std::move(own));
  return {};
}

Json FieldCodec<MaterialSlot>::Write(const MaterialSlot& slot, WriteContext& ctx) {
  if (!slot.HasOwnCopy()) return WriteShared(slot.Shared(), ctx);
  const Material* own = slot.Get();
  const TypeInfo* type = TypeRegistry::Get().Find<Material>();
  Json j = Json::object();
  if (slot.Shared()) j[FROM] = WriteShared(slot.Shared(), ctx);
  if (type)
    for (const FieldInfo& f : type->fields) j[f.name] = f.write(own, ctx);
  // Whole floats, not "#RRGGBB": a copy of a tweened colour must be the same colour.
  j["_Color"] = Json::array({own->color.r, own->color.g, own->color.b, own->color.a});
  return j;
}

}  // namespace engine
