#pragma once
// What the parse, build and describe parts of the content loader share.
// Private to engine/core.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/content.h"

namespace engine::content::detail {

// The names along an object path, without empty parts and ".". Every field
// that names an object is split once per check and once per build, so this
// stays a plain scan (a string stream costs a locale set-up per call).
inline std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const size_t length = slash - start;
    if (length > 0 && !(length == 1 && path[start] == '.')) parts.push_back(path.substr(start, length));
    start = slash + 1;
  }
  return parts;
}

inline bool IsRelative(const std::string& path) { return path == "." || path.rfind("./", 0) == 0; }

// The scope a field's value resolves its paths in: the file that wrote it.
inline int FieldScope(const ComponentBlueprint& c, const std::string& key) {
  auto it = c.fieldScopes.find(key);
  return it == c.fieldScopes.end() ? c.scope : it->second;
}

// Builds a blueprint under `parent` (or as a root of `scene`); `externals`
// resolves "$id:N" references of a described live tree.
GameObject* BuildPrefab(const Prefab& prefab, Transform* parent, Scene* scene,
                        const std::unordered_map<uint64_t, Object*>* externals, const Vector3* position,
                        const Quaternion* rotation, const char* suffix);

// Describes a live tree; references leaving the tree are collected in `externals`.
std::unique_ptr<Prefab> DescribeWithExternals(const GameObject& root, std::unordered_map<uint64_t, Object*>& externals);

}  // namespace engine::content::detail
