/*
 * Stores a description function for each type at registration and runs it when the type is first
 * looked up. Lookups by name and by C++ type both go through Finish, and a description that names
 * a base looks that up in turn, so the base is filled in before its fields are copied. The
 * TypeInfo pointers handed out last as long as the registry. The codec helpers after it turn JSON
 * into object references and colours, with an empty string meaning success.
 */
#include "engine/core/registry.h"

#include "engine/core/core.h"
#include "platform/log/log.h"

namespace engine {

TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::Add(std::string name, std::type_index type, std::function<void(TypeInfo&)> describe) {
  // The first registration of a name stays; a later one is logged and dropped.
  if (byName_.count(name)) {
    platform::log::Error("Registry: the type name \"" + name + "\" is registered twice");
    return;
  }
  auto entry = std::make_unique<Entry>();
  entry->info.name = name;
  entry->info.type = type;
  entry->describe = std::move(describe);
  // The raw pointer is taken before the move and stays valid after it, since the map owns the
  // entry through a unique_ptr.
  byType_[type] = entry.get();
  byName_[name] = std::move(entry);
}

void TypeRegistry::Finish(TypeInfo& info) {
  auto it = byName_.find(info.name);
  if (it == byName_.end()) return;
  Entry& e = *it->second;
  // The finishing flag ends recursion: a type looked up again while its own description runs is
  // returned as filled in so far.
  if (e.finished || e.finishing) return;
  e.finishing = true;
  e.describe(e.info);
  e.finishing = false;
  e.finished = true;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
  auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  Finish(it->second->info);
  return &it->second->info;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
  auto it = byType_.find(type);
  if (it == byType_.end()) return nullptr;
  Finish(it->second->info);
  return &it->second->info;
}

const TypeInfo* TypeRegistry::TypeOf(const Object* object) {
  if (!object) return nullptr;
  // typeid of the dereferenced object gives its dynamic class, so an unregistered subclass yields
  // null even when its base is registered.
  return Find(std::type_index(typeid(*object)));
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [name, entry] : byName_) out.push_back(Find(name));
  return out;
}

const FieldInfo* TypeInfo::FindField(const std::string& field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& method) const {
  auto it = methods.find(method);
  return it == methods.end() ? nullptr : &it->second;
}

bool TypeInfo::IsA(const TypeInfo* other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == other) return true;
  return false;
}

// ---- codec helpers -------------------------------------------------------------

namespace detail {

std::string TypeError(const char* expected, const Json& got) {
  std::string text = got.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return std::string("expected ") + expected + ", got " + text;
}

std::string ReadObjectRef(const Json& j, const std::type_info&, Object*& out, ReadContext& ctx, const char*) {
  out = nullptr;
  if (j.is_null()) return {};
  std::string path;
  if (j.is_string()) {
    path = j.get<std::string>();
  } else if (j.is_object() && j.contains("$id") && j["$id"].is_number_unsigned()) {
    // Ids and paths share one resolver: {"$id": 7} becomes the path "$id:7".
    path = "$id:" + std::to_string(j["$id"].get<uint64_t>());
  } else {
    return TypeError("an object path", j);
  }
  if (!ctx.resolve) return "object references are not allowed here";
  bool ok = false;
  out = ctx.resolve(path, ok);
  // Only ok decides failure, because a validating resolver returns nullptr even for a path that
  // exists.
  if (!ok) return "no object at path \"" + path + "\"";
  return {};
}

Json WriteObjectRef(const Object* target, WriteContext& ctx) {
  if (!target) return nullptr;
  if (!ctx.reference) return nullptr;
  return ctx.reference(target);
}

}  // namespace detail

std::string FieldCodec<Color>::Read(const Json& j, Color& c, ReadContext&) {
  if (j.is_string()) {
    auto parsed = Color::FromHex(j.get<std::string>());
    if (!parsed) return detail::TypeError("a colour \"#RRGGBB\" or \"#RRGGBBAA\"", j);
    c = *parsed;
    return {};
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha starts at 1, so [1, 0, 0] reads as opaque red. The target colour is assigned only
    // after each element has proved to be a number.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return detail::TypeError("a colour", j);
      v[i] = j[i].get<float>();
    }
    c = Color(v[0], v[1], v[2], v[3]);
    return {};
  }
  return detail::TypeError("a colour \"#RRGGBB\" or [r, g, b, a]", j);
}

// The game object's own callable methods, for data wiring.
DW_REGISTER_COMPONENT(GameObject, "GameObject") {
  t.Call("SetActive", [](GameObject& o, const Value& v) {
    bool active = true;
    ConvertValue(v, active);
    o.SetActive(active);
  }, true);
}

}  // namespace engine
