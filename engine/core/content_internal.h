#pragma once
// What the parse, build and describe parts of the content loader share.
// Private to engine/core.

#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/content.h"

namespace engine::content::detail {

inline std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/'))
    if (!part.empty() && part != ".") parts.push_back(part);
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
