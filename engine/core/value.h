#pragma once
// Value: the argument that data wiring passes to a named method (a button's
// click, a listener's response, an animation event): nothing, a constant
// from the content, or the value the raising event carries.

#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Object;

using Value = std::variant<std::monostate, bool, int, float, std::string, Object*, std::vector<std::string>, Vector2,
                           Vector3, Color, Rect>;

namespace detail {
template <class A>
struct ArgFrom;
}

// Converts a value to a method parameter type; numbers convert between each
// other, anything else must match. Returns false when it cannot.
template <class A>
bool ConvertValue(const Value& v, A& out) {
  return detail::ArgFrom<A>::Convert(v, out);
}

namespace detail {
template <class N>
struct NumberArg {
  static bool Convert(const Value& v, N& out) {
    if (auto* b = std::get_if<bool>(&v)) return out = static_cast<N>(*b), true;
    if (auto* i = std::get_if<int>(&v)) return out = static_cast<N>(*i), true;
    if (auto* f = std::get_if<float>(&v)) return out = static_cast<N>(*f), true;
    return false;
  }
};
template <> struct ArgFrom<bool> : NumberArg<bool> {};
template <> struct ArgFrom<int> : NumberArg<int> {};
template <> struct ArgFrom<float> : NumberArg<float> {};
template <class A>
struct ArgFrom {
  static bool Convert(const Value& v, A& out) {
    if constexpr (std::is_pointer_v<A>) {
      using T = std::remove_pointer_t<A>;
      if (std::holds_alternative<std::monostate>(v)) return out = nullptr, true;
      if (auto* o = std::get_if<Object*>(&v)) {
        out = dynamic_cast<A>(*o);
        return out != nullptr || *o == nullptr;
      }
      (void)sizeof(T);
      return false;
    } else {
      if (auto* x = std::get_if<A>(&v)) return out = *x, true;
      return false;
    }
  }
};
}  // namespace detail

}  // namespace engine
