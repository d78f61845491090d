#pragma once
// The one registry of serialisable types: components, shared assets and plain
// records declare their fields and their callable On... methods once, in
// their own source file:
//
//   DW_REGISTER_COMPONENT(Spinner, "Spinner") {
//     t.Field("speed", &Spinner::speed);
//     t.Field("target", &Spinner::target);        // Ref<Transform>: a path in the file
//     t.Method("OnClick", &Spinner::OnClick);
//   }
//
// Content (scenes, prefabs, assets) is read through these declarations, and
// Instantiate copies live objects through them, so a field that is not
// declared is neither loaded nor copied.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/value.h"

namespace engine {

using Json = nlohmann::json;

class GameObject;
class TypeInfo;

// What a field reader needs while content is read: where it is (for the
// error line) and how to turn a path into an object of the same file.
struct ReadContext {
  std::string file;
  std::string objectPath;
  // Resolves an object path; `ok` false when the path names nothing. In a
  // validation pass it only checks the path and returns nullptr.
  std::function<Object*(const std::string& path, bool& ok)> resolve;
  bool validating = false;
};

// How a field writer refers to other objects when live objects are copied.
struct WriteContext {
  std::function<Json(const Object*)> reference;
};

// Field codecs: Read returns an empty string or what was wrong.
template <class T, class Enable = void>
struct FieldCodec;

struct FieldInfo {
  std::string name;
  std::function<std::string(Object*, const Json&, ReadContext&)> read;
  std::function<Json(const Object*, WriteContext&)> write;
  std::function<std::string(const Json&, ReadContext&)> validate;
};

struct MethodInfo {
  std::string name;
  std::function<void(Object*, const Value&)> call;
  bool takesArgument = false;
};

class TypeInfo {
 public:
  std::string name;
  std::type_index type = typeid(void);
  bool isComponent = false;
  bool isAsset = false;
  unsigned hooks = 0;
  std::function<std::unique_ptr<Object>()> create;  // null for abstract types
  std::vector<FieldInfo> fields;
  std::map<std::string, MethodInfo> methods;
  const TypeInfo* base = nullptr;

  const FieldInfo* FindField(const std::string& field) const;
  const MethodInfo* FindMethod(const std::string& method) const;
  bool IsA(const TypeInfo* other) const;
};

template <class T>
class TypeBuilder;

class TypeRegistry {
 public:
  static TypeRegistry& Get();

  // Looks a type up by its registered name ("BallDropGame.Game") or C++ type.
  const TypeInfo* Find(const std::string& name);
  const TypeInfo* Find(std::type_index type);
  template <class T>
  const TypeInfo* Find() {
    return Find(std::type_index(typeid(T)));
  }
  // The registered type of an object's dynamic class.
  const TypeInfo* TypeOf(const Object* object);
  std::vector<const TypeInfo*> All();

  // Internal: records a type whose description runs on first use, after all
  // static registrations, so bases may register in any order.
  void Add(std::string name, std::type_index type, std::function<void(TypeInfo&)> describe);

 private:
  void Finish(TypeInfo& info);
  struct Entry {
    TypeInfo info;
    std::function<void(TypeInfo&)> describe;
    bool finished = false;
    bool finishing = false;
  };
  std::unordered_map<std::string, std::unique_ptr<Entry>> byName_;
  std::unordered_map<std::type_index, Entry*> byType_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // Inherits the fields and methods of a registered base class.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    const TypeInfo* b = TypeRegistry::Get().Find<B>();
    if (!b) return *this;
    info_.base = b;
    for (const FieldInfo& f : b->fields) info_.fields.push_back(f);
    for (const auto& [n, m] : b->methods) info_.methods[n] = m;
    return *this;
  }

  template <class Owner, class V>
  TypeBuilder& Field(const std::string& name, V Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>);
    FieldInfo f;
    f.name = name;
    f.read = [member](Object* o, const Json& j, ReadContext& ctx) {
      return FieldCodec<V>::Read(j, static_cast<T*>(o)->*member, ctx);
    };
    f.write = [member](const Object* o, WriteContext& ctx) {
      return FieldCodec<V>::Write(static_cast<const T*>(o)->*member, ctx);
    };
    f.validate = [](const Json& j, ReadContext& ctx) {
      V probe{};
      return FieldCodec<V>::Read(j, probe, ctx);
    };
    for (FieldInfo& existing : info_.fields)
      if (existing.name == name) return existing = std::move(f), *this;
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class Owner>
  TypeBuilder& Method(const std::string& name, void (Owner::*method)()) {
    info_.methods[name] = MethodInfo{name, [method](Object* o, const Value&) { (static_cast<T*>(o)->*method)(); }, false};
    return *this;
  }
  template <class Owner, class A>
  TypeBuilder& Method(const std::string& name, void (Owner::*method)(A)) {
    using Arg = std::remove_cvref_t<A>;
    info_.methods[name] = MethodInfo{name,
                                     [method](Object* o, const Value& v) {
                                       Arg arg{};
                                       ConvertValue<Arg>(v, arg);
                                       (static_cast<T*>(o)->*method)(arg);
                                     },
                                     true};
    return *this;
  }
  // A callable that is not a member function: `fn(T&, const Value&)`.
  TypeBuilder& Call(const std::string& name, std::function<void(T&, const Value&)> fn, bool takesArgument = false) {
    info_.methods[name] = MethodInfo{name, [fn](Object* o, const Value& v) { fn(*static_cast<T*>(o), v); }, takesArgument};
    return *this;
  }

 private:
  TypeInfo& info_;
};

namespace detail {
template <class T>
struct Registrar {
  Registrar(const char* name, bool asset, void (*describe)(TypeBuilder<T>&)) {
    TypeRegistry::Get().Add(name, typeid(T), [describe, asset](TypeInfo& info) {
      info.isComponent = std::is_base_of_v<Component, T>;
      info.isAsset = asset;
      if constexpr (std::is_base_of_v<Component, T>) info.hooks = HooksOf<T>();
      if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.create = [] { return std::unique_ptr<Object>(new T()); };
      TypeBuilder<T> builder(info);
      describe(builder);
    });
  }
};
}  // namespace detail

#define DW_REGISTER_CAT2(a, b) a##b
#define DW_REGISTER_CAT(a, b) DW_REGISTER_CAT2(a, b)
#define DW_REGISTER_IMPL(T, NAME, ASSET)                                                              \
  static void DW_REGISTER_CAT(dwDescribe_, __LINE__)(::engine::TypeBuilder<T> & t);                   \
  static ::engine::detail::Registrar<T> DW_REGISTER_CAT(dwRegistrar_, __LINE__)(                      \
      NAME, ASSET, &DW_REGISTER_CAT(dwDescribe_, __LINE__));                                           \
  static void DW_REGISTER_CAT(dwDescribe_, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<T> & t)

// Registers a component (or any Object type kept in scenes) under a name.
#define DW_REGISTER_COMPONENT(T, NAME) DW_REGISTER_IMPL(T, NAME, false)
// Registers a shared asset type: one JSON file under resources/ per asset.
#define DW_REGISTER_ASSET(T, NAME) DW_REGISTER_IMPL(T, NAME, true)

// Plain records inside fields (a list of level entries, a colour stop):
// give the struct `static void Fields(RecordFields<T>& f)`.
template <class T>
class RecordFields {
 public:
  template <class V>
  void Field(const std::string& name, V T::*member) {
    entries.push_back({name,
                       [member](T& r, const Json& j, ReadContext& ctx) { return FieldCodec<V>::Read(j, r.*member, ctx); },
                       [member](const T& r, WriteContext& ctx) { return FieldCodec<V>::Write(r.*member, ctx); }});
  }
  struct Entry {
    std::string name;
    std::function<std::string(T&, const Json&, ReadContext&)> read;
    std::function<Json(const T&, WriteContext&)> write;
  };
  std::vector<Entry> entries;
};

}  // namespace engine

#include "engine/core/codecs.h"
