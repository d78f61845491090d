/*
 * Turns a type's mangled runtime name into the bare class name the auto-creating singletons log
 * and give new objects.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "src/core/singleton/singleton.h"

namespace Plimsa::Utilities::detail {

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Drop the namespaces, but not those inside template arguments.
  int depth = 0;
  size_t start = 0;
  // The last "::" at depth 0 wins: "A::B<C::D>" sets start to 3, giving "B<C::D>".
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    else if (name[i] == '>') --depth;
    else if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}

}  // namespace Plimsa::Utilities::detail
