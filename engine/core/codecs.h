/*
 * Converts one field value at a time between JSON and its C++ type. Read returns an empty string
 * on success or the error text, and Write makes the JSON again. The codecs nest: lists and records
 * hand their parts to the codec of the part and put the item index or field name in front of its
 * error, so a message grows into a path on its way back. References to objects cannot be read from
 * the JSON alone, so they go through the read and write contexts that are passed down every call.
 */
#pragma once
// Field codecs: how each field type is read from and written to content JSON.
// Included by registry.h; add a specialisation here or next to a new type.

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"

namespace engine {

template <class T>
class Ref;
class GameObject;

namespace detail {
std::string TypeError(const char* expected, const Json& got);
std::string ReadObjectRef(const Json& j, const std::type_info& type, Object*& out, ReadContext& ctx,
                          const char* typeName);
Json WriteObjectRef(const Object* target, WriteContext& ctx);
// True when T has a static Fields that takes a RecordFields<T>&; this selects the record codec at
// the end.
template <class T>
concept HasRecordFields = requires(RecordFields<T>& f) { T::Fields(f); };
// EnumNames is found by argument-dependent lookup beside the enum. An enum without it still
// compiles and then reads whole numbers only.
template <class T>
concept HasEnumNames = requires { EnumNames(T{}); };
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static std::string Read(const Json& j, bool& v, ReadContext&) {
    if (!j.is_boolean()) return detail::TypeError("true or false", j);
    v = j.get<bool>();
    return {};
  }
  static Json Write(bool v, WriteContext&) { return v; }
};

// is_arithmetic covers bool too, so bool is taken out here and keeps its own codec above.
template <class N>
struct FieldCodec<N, std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>>> {
  static std::string Read(const Json& j, N& v, ReadContext&) {
    if (!j.is_number()) return detail::TypeError("a number", j);
    if constexpr (std::is_integral_v<N>) {
      // What counts is how the number is stored: 3 passes for an int field, while 3.0 is a float
      // in the JSON and is refused.
      if (!j.is_number_integer()) return detail::TypeError("a whole number", j);
    }
    v = j.get<N>();
    return {};
  }
  static Json Write(N v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static std::string Read(const Json& j, std::string& v, ReadContext&) {
    if (!j.is_string()) return detail::TypeError("a text", j);
    v = j.get<std::string>();
    return {};
  }
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

// Enums: a whole number, or a name when the enum has
// `std::span<const std::pair<E, const char*>> EnumNames(E)` next to it.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string Read(const Json& j, E& v, ReadContext&) {
    if (j.is_number_integer()) {
      v = static_cast<E>(j.get<int>());
      return {};
    }
    if constexpr (detail::HasEnumNames<E>) {
      if (j.is_string()) {
        // Names must match exactly, including case, and the first match wins.
        for (const auto& [value, name] : EnumNames(E{}))
          if (j.get<std::string>() == name) return v = value, std::string();
        return "unknown value \"" + j.get<std::string>() + "\"";
      }
    }
    return detail::TypeError("a whole number", j);
  }
  // Writes the number even when the enum has names, because Read takes a number for every enum.
  static Json Write(E v, WriteContext&) { return static_cast<int>(v); }
};

// Shared by the types whose parts can be reached as v[i]. The array must have exactly N entries. v
// is filled while checking, so after a bad third entry the first two are already overwritten.
template <int N>
struct VectorCodec {
  template <class V>
  static std::string Read(const Json& j, V& v, ReadContext&) {
    if (!j.is_array() || j.size() != N) return detail::TypeError(N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[x, y, z, w]", j);
    for (int i = 0; i < N; ++i) {
      if (!j[i].is_number()) return detail::TypeError("numbers", j);
      v[i] = j[i].get<float>();
    }
    return {};
  }
  template <class V>
  static Json Write(const V& v, WriteContext&) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};
template <> struct FieldCodec<Vector2> : VectorCodec<2> {};
template <> struct FieldCodec<Vector3> : VectorCodec<3> {};
template <> struct FieldCodec<Vector4> : VectorCodec<4> {};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quaternion> {
  static std::string Read(const Json& j, Quaternion& q, ReadContext& ctx) {
    // Read into a local first, so q keeps its old value when the array is bad.
    Vector3 e(0.0f);
    std::string err = VectorCodec<3>::Read(j, e, ctx);
    if (err.empty()) q = math::Euler(e);
    return err;
  }
  static Json Write(const Quaternion& q, WriteContext& ctx) { return VectorCodec<3>::Write(math::EulerAngles(q), ctx); }
};

// Colours: "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] in 0..1.
template <>
struct FieldCodec<Color> {
  static std::string Read(const Json& j, Color& c, ReadContext&);
  // Written as numbers, so copies keep every bit of a colour.
  static Json Write(const Color& c, WriteContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <>
struct FieldCodec<Rect> {
  static std::string Read(const Json& j, Rect& r, ReadContext& ctx) {
    Vector4 v(0.0f);
    std::string err = VectorCodec<4>::Read(j, v, ctx);
    // The order is x, y, width, height: [10, 20, 300, 40] is 300 wide and 40 high at (10, 20).
    if (err.empty()) r = {v.x, v.y, v.z, v.w};
    return err;
  }
  static Json Write(const Rect& r, WriteContext& ctx) { return VectorCodec<4>::Write(Vector4(r.x, r.y, r.width, r.height), ctx); }
};

// Takes any JSON as it is, null included, so checking the content is left to the code that uses
// the field.
template <>
struct FieldCodec<Json> {
  static std::string Read(const Json& j, Json& v, ReadContext&) { return v = j, std::string(); }
  static Json Write(const Json& v, WriteContext&) { return v; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string Read(const Json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!j.is_array()) return detail::TypeError("a list", j);
    // The list replaces the old content instead of adding to it. If an item fails, the items read
    // before it stay in v.
    v.clear();
    v.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      T item{};
      std::string err = FieldCodec<T>::Read(j[i], item, ctx);
      if (!err.empty()) return "item " + std::to_string(i) + ": " + err;
      v.push_back(std::move(item));
    }
    return {};
  }
  static Json Write(const std::vector<T>& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const T& item : v) a.push_back(FieldCodec<T>::Write(item, ctx));
    return a;
  }
};

// References to objects and components of the same file, by path.
template <class T>
struct FieldCodec<Ref<T>> {
  static std::string Read(const Json& j, Ref<T>& v, ReadContext& ctx) {
    Object* found = nullptr;
    std::string err = detail::ReadObjectRef(j, typeid(T), found, ctx, typeid(T).name());
    if (!err.empty()) return err;
    // During validation no live objects exist, so a path that resolves is enough and the reference
    // stays null. Whether the target has a T is found out only in the real read.
    if (ctx.validating || !found) return v = nullptr, std::string();
    // The target may be a T itself, as with a reference to a game object. Otherwise a path has led
    // to a game object and the T is looked for on it.
    T* typed = dynamic_cast<T*>(found);
    if (!typed) {
      if (auto* go = dynamic_cast<GameObject*>(found)) typed = FindOn(go);
      if (!typed) return "the object at that path has no " + std::string(typeid(T).name());
    }
    v = typed;
    return {};
  }
  static Json Write(const Ref<T>& v, WriteContext& ctx) { return detail::WriteObjectRef(v.Get(), ctx); }

 private:
  static T* FindOn(GameObject* go);
};

// Plain records with a static Fields(RecordFields<T>&).
template <class T>
struct FieldCodec<T, std::enable_if_t<detail::HasRecordFields<T>>> {
  // The field list is built on first use and then shared by every read and write of T.
  static const RecordFields<T>& Layout() {
    static RecordFields<T> fields = [] {
      RecordFields<T> f;
      T::Fields(f);
      return f;
    }();
    return fields;
  }
  static std::string Read(const Json& j, T& v, ReadContext& ctx) {
    if (!j.is_object()) return detail::TypeError("an object", j);
    // Goes by the keys present in the JSON, so a field left out keeps the value v already had. A
    // key that matches no entry is an error, which catches misspelled names.
    for (const auto& [key, value] : j.items()) {
      bool known = false;
      for (const auto& e : Layout().entries) {
        if (e.name != key) continue;
        known = true;
        std::string err = e.read(v, value, ctx);
        // A bad third item in a list field called points comes out as "points: item 2: " and then
        // the item's own error.
        if (!err.empty()) return key + ": " + err;
      }
      if (!known) return "unknown field \"" + key + "\"";
    }
    return {};
  }
  static Json Write(const T& v, WriteContext& ctx) {
    Json o = Json::object();
    for (const auto& e : Layout().entries) o[e.name] = e.write(v, ctx);
    return o;
  }
};

}  // namespace engine
